#pragma once
// Each subcommand registers itself on the application and, when it runs, stores
// its exit status: 0 all done, 1 a file failed. Wrong usage (2) is main's.

#include <CLI/CLI.hpp>
#include <string>

namespace kalvenor::cli {

void add_matrix_command(CLI::App& app, int& exit_status);
void add_correct_command(CLI::App& app, int& exit_status);
void add_info_command(CLI::App& app, int& exit_status);
// `version` is Kalvenor's, named in the matrix files' headers.
void add_build_matrix_command(CLI::App& app, int& exit_status, const std::string& version);
// Exit status 3: the matrix leaves significant structure in the data.
void add_check_matrix_command(CLI::App& app, int& exit_status);

}  // namespace kalvenor::cli
