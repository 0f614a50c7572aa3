#include "cli/commands.hpp"

namespace kalvenor::cli {

// Placeholder until the command is built.
void add_correct_command(CLI::App& app, int& exit_status) {
    app.add_subcommand("correct", "(not built yet)")->callback([&exit_status] { exit_status = 1; });
}

}  // namespace kalvenor::cli
