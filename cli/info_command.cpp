#include "cli/commands.hpp"

namespace kalvenor::cli {

// Placeholder until the command is built.
void add_info_command(CLI::App& app, int& exit_status) {
    app.add_subcommand("info", "(not built yet)")->callback([&exit_status] { exit_status = 1; });
}

}  // namespace kalvenor::cli
