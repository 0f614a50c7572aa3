/*
 * Runs a body in a forked child and brings its text back through a pipe. The child writes the
 * result and exits, and the parent reads to the end before it collects the exit status.
 * as_ordinary_user adds a step in the child that gives up root before the body runs. What the body
 * changes in its process, such as its user, ends with the child.
 */
#include "tests/support/other_user.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace kalvenor::test {

std::string in_child(const std::function<std::string()>& body) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& e) {
            text = std::string("exception: ") + e.what();
        }
        const char* p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t put = ::write(pipe_ends[1], p, left);
            if (put <= 0) ::_exit(3);
            p += put;
            left -= static_cast<std::size_t>(put);
        }
        // Straight out: the test framework's state belongs to the parent.
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    // Read before waitpid: a child with more text than the pipe holds blocks until someone reads,
    // and waiting first would hang both. The end comes only because the parent has closed its own
    // write end.
    while ((got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child ended with status " + std::to_string(status) + " after: " + text;
    }
    return text;
}

std::string as_ordinary_user(const std::function<std::string()>& body) {
    return in_child([&] {
        // Groups go first and the user last, since after setuid the process has no right left to
        // change its groups.
        if (::geteuid() == 0 &&
            !(::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            return std::string("cannot drop privileges");
        }
        return body();
    });
}

}  // namespace kalvenor::test
