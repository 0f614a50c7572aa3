#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/interrupt_guard.hpp"
#include "cli/option_suggestion.hpp"
#include "cli/program_arguments.hpp"
#include "cli/terminal.hpp"
#include "runtime/visible_text.hpp"

namespace {

constexpr std::string_view kProgram = "kalvenor-cli";
constexpr std::string_view kExplorerStart =
    "kalvenor-cli is a command-line tool: open a command prompt (cmd or PowerShell) in the "
    "folder of your files and run it there, for example\n"
    "  kalvenor-cli correct --matrix matrix.csv sample.binx\n"
    "For the window, start kalvenor.exe. Press any key to close.\n";

// CLI11 words a first argument that is no command as an unexpected argument; a
// user who mistyped a command wants to hear which word was not understood.
bool names_no_command(const CLI::App& app, int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return false;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(argv[1])) return false;
    }
    std::cerr << kProgram << ": unknown command '" << kalvenor::visible_text(argv[1])
              << "'; the commands are correct, matrix, info, build-matrix and check-matrix (see "
              << kProgram << " --help)\n";
    return true;
}

}  // namespace

int main(int raw_argc, char** raw_argv) {
    kalvenor::cli::ProgramArguments arguments(raw_argc, raw_argv);
    const int argc = arguments.argc();
    char** argv = arguments.argv();
    CLI::App app{
        "Kalvenor: corrects the dose of single-grain records in BIN/BINX files for the "
        "non-uniform field of the irradiation source.",
        std::string(kProgram)};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Show the help of every command");
    app.set_version_flag("--version", std::string(kProgram) + " " + KALVENOR_VERSION);
    app.footer(
        "Exit status: 0 all done, 1 a file failed (or, for info, would be refused), 2 wrong "
        "usage, 3 (check-matrix) the matrix leaves significant structure in the data; " +
        std::string(kalvenor::cli::kStopHelp));

    int exit_status = 0;
    kalvenor::cli::add_correct_command(app, exit_status);
    kalvenor::cli::add_matrix_command(app, exit_status);
    kalvenor::cli::add_info_command(app, exit_status);
    kalvenor::cli::add_build_matrix_command(app, exit_status, KALVENOR_VERSION);
    kalvenor::cli::add_check_matrix_command(app, exit_status);

    // Started from Explorer with no arguments, its console would close before anyone
    // could read a word: say how to use the tool and wait for a key.
    if (argc == 1 && kalvenor::cli::console_is_own()) {
        std::cout << app.help() << "\n" << kExplorerStart << std::flush;
        kalvenor::cli::wait_for_key();
        return 2;
    }
    if (names_no_command(app, argc, argv)) return 2;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // An option no command knows (which may also leave a required one unset): name
        // it, and the option meant where one is close.
        if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr ||
            dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
            const std::string lines = kalvenor::cli::unknown_option_lines(
                app, kProgram, std::vector<std::string>(argv + 1, argv + argc));
            if (!lines.empty()) {
                std::cerr << lines << "Run with --help for more information.\n";
                return 2;
            }
        }
        const int rc = app.exit(e);  // prints help or the version, or the usage error
        return rc == 0 ? 0 : 2;
    }
    return exit_status;
}
