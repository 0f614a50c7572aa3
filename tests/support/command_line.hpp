#pragma once
// Runs kalvenor-cli as a user would, from a shell, and catches what it printed.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kalvenor::test {

struct CliRun {
    int status = -1;  // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

// kalvenor-cli in the folder that KALVENOR_BIN_DIR names (ctest sets it); throws
// when it is not set.
std::filesystem::path cli_path();

// The path quoted for a command line: in single quotes for a shell; on Windows in
// double quotes, as programs there split their command line.
std::string quoted(const std::filesystem::path& path);

// Runs `kalvenor-cli ARGS` with `args` given to the shell as they stand, in the
// environment `env` (the C locale unless it says else). stdout and stderr are caught
// in files in `folder` and removed again; with `stdout_to` stdout goes to that file
// instead and `out` stays empty. On Windows no shell comes between: `args` is the
// rest of the program's command line (UTF-8), `env` a list of NAME=value added to
// the environment, and the status the program's exit code.
CliRun run_cli(const std::string& args, const std::filesystem::path& folder,
               const std::string& env = "LC_ALL=C", const std::string& stdout_to = "");

// Runs kalvenor-cli with `args` (no shell between) in the C locale, from a child
// process that first calls `prepare`, which may block or ignore signals, set limits
// or put another file at standard output; stdout (unless `prepare` replaced it) and
// stderr are caught as run_cli catches them. `env` is added to the environment
// ("NAME=value" each). POSIX only.
CliRun run_cli_prepared(const std::vector<std::string>& args, const std::filesystem::path& folder,
                        const std::function<void()>& prepare,
                        const std::vector<std::string>& env = {});

}  // namespace kalvenor::test
