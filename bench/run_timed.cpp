// run_timed: runs one command and prints its wall time in seconds, its peak
// resident memory in KiB and its user and system CPU times in seconds, as
// "<wall> <KiB> <user> <system>". With --stdout FILE the command's
// standard output goes to FILE (created or truncated), as a shell's "> FILE" would.
// Exit status: the command's, or 127 when it could not be started.
//
//   run_timed [--stdout FILE] -- COMMAND [ARG...]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
    const char* out = nullptr;
    int i = 1;
    if (i + 1 < argc && std::string_view(argv[i]) == "--stdout") {
        out = argv[i + 1];
        i += 2;
    }
    if (i >= argc || std::string_view(argv[i]) != "--" || i + 1 >= argc) {
        std::fprintf(stderr, "usage: run_timed [--stdout FILE] -- COMMAND [ARG...]\n");
        return 2;
    }
    char** command = argv + i + 1;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("run_timed: fork");
        return 127;
    }
    if (pid == 0) {
        if (out != nullptr) {
            const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
                std::fprintf(stderr, "run_timed: %s: %s\n", out, std::strerror(errno));
                _exit(127);
            }
            close(fd);
        }
        execvp(command[0], command);
        std::fprintf(stderr, "run_timed: %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("run_timed: wait4");
            return 127;
        }
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    // On Linux ru_maxrss is in KiB, and wait4 reports it for this child alone.
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    std::printf("%.4f %ld %.3f %.3f\n", wall.count(), usage.ru_maxrss, seconds(usage.ru_utime),
                seconds(usage.ru_stime));
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
