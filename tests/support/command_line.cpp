#include "tests/support/command_line.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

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
    result.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : WIFSIGNALED(rc) ? 128 + WTERMSIG(rc) : -1;
    result.out = stdout_to.empty() ? read_text(out) : "";
    result.err = read_text(err);
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);
    return result;
}

}  // namespace kalvenor::test
