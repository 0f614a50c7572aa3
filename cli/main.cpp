#include <CLI/CLI.hpp>

#include "cli/commands.hpp"

int main(int argc, char** argv) {
    CLI::App app{
        "Kalvenor: corrects the dose of single-grain records in BIN/BINX files for the "
        "non-uniform field of the irradiation source.",
        "kalvenor-cli"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Show the help of every command");

    int exit_status = 0;
    kalvenor::cli::add_correct_command(app, exit_status);
    kalvenor::cli::add_matrix_command(app, exit_status);
    kalvenor::cli::add_info_command(app, exit_status);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int rc = app.exit(e);  // prints help, or the usage error on stderr
        return rc == 0 ? 0 : 2;
    }
    return exit_status;
}
