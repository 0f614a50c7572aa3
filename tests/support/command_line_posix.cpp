/*
 * Runs kalvenor-cli on POSIX systems and hands back its status and output. run_cli goes through a
 * shell command line, while run_cli_prepared forks, so that a callback can change the child before
 * the program takes it over. Both wait for the program to end before they read the files that
 * caught its output, then remove those files. The file names are fixed, so runs that overlap need
 * different folders.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/command_line.hpp"
#include "tests/support/files.hpp"

namespace kalvenor::test {

std::filesystem::path cli_path() {
    const char* bin = std::getenv("KALVENOR_BIN_DIR");
    if (bin == nullptr) throw std::runtime_error("KALVENOR_BIN_DIR is not set");
    return std::filesystem::path(bin) / "kalvenor-cli";
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

CliRun run_cli(const std::string& args, const std::filesystem::path& folder, const std::string& env,
               const std::string& stdout_to) {
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    // exec: the shell gives way to the program, so it adds no words of its own (such
    // as "Terminated") when a signal ends the program.
    const std::string command = "exec env " + env + " " + quoted(cli_path()) + " " + args + " >" +
                                quoted(stdout_to.empty() ? out : fs::path(stdout_to)) + " 2>" +
                                quoted(err);
    const int rc = std::system(command.c_str());
    CliRun result;
    // std::system returns a wait status, not the exit code itself: exit code 3 gives 3, and an end
    // by SIGTERM (15) gives 128 + 15 = 143.
    result.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : WIFSIGNALED(rc) ? 128 + WTERMSIG(rc) : -1;
    result.out = stdout_to.empty() ? read_text(out) : "";
    result.err = read_text(err);
    // With an error_code, remove does not throw.
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);
    return result;
}

CliRun run_cli_prepared(const std::vector<std::string>& args, const std::filesystem::path& folder,
                        const std::function<void()>& prepare, const std::vector<std::string>& env) {
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    const std::string cli = cli_path().string();
    // Filled before the fork and alive until execv, because putenv keeps the pointer it is given
    // instead of a copy. A later setting replaces an earlier one of the same name, so `env` can
    // override LC_ALL.
    std::vector<std::string> environment{"LC_ALL=C"};
    environment.insert(environment.end(), env.begin(), env.end());
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    if (child == 0) {
        const auto to = [](const fs::path& file, int fd) {
            const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // _exit skips the exit handlers and stdio buffers that the child copied from the test
            // process.
            if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
            ::close(opened);
        };
        // Both files are in place before prepare runs, so it can still replace standard output.
        to(out, STDOUT_FILENO);
        to(err, STDERR_FILENO);
        prepare();
        std::vector<char*> argv{const_cast<char*>(cli.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        for (const std::string& e : environment)
            ::putenv(const_cast<char*>(e.c_str()));
        ::execv(cli.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("cannot wait for kalvenor-cli");
    }
    CliRun result;
    result.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                          : -1;
    result.out = read_text(out);
    result.err = read_text(err);
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);
    return result;
}

}  // namespace kalvenor::test
