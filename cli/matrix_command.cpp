// kalvenor-cli matrix [--dump] [--decimal-separator C] FILE
// Reads a correction-matrix file as the window does and shows what it holds.

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>

#include "cli/cli_support.hpp"
#include "cli/commands.hpp"
#include "matrix/matrix_reader.hpp"
#include "matrix/matrix_summary.hpp"
#include "runtime/number_text.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::cli {

namespace {

struct MatrixOptions {
    std::string file;
    bool dump = false;
    char32_t decimal_separator = U'.';
};

// Locale-free, as printf's %.17g in the C locale: every double back exactly.
std::string format_number(double value) {
    return general_text(value, 17);
}

std::string dump_text(const CorrectionMatrix& matrix) {
    std::string out;
    out.reserve(static_cast<std::size_t>(kMatrixSize) * kMatrixSize * 20);
    for (const auto& row : matrix) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += ',';
            out += format_number(row[c]);
        }
        out += '\n';
    }
    return out;
}

int run_matrix(const MatrixOptions& options) {
    const std::optional<CorrectionMatrix> matrix =
        read_matrix_or_report(options.file, options.decimal_separator);
    if (!matrix) return 1;
    std::cout << (options.dump ? dump_text(*matrix) : matrix_summary_text(*matrix));
    return flush_stdout_or_report() ? 0 : 1;
}

}  // namespace

void add_matrix_command(CLI::App& app, int& exit_status) {
    auto options = std::make_shared<MatrixOptions>();
    CLI::App* command = app.add_subcommand(
        "matrix",
        "Read a correction-matrix file and print its smallest and largest value (with row and "
        "column), the mean and the centre cell (59, 59); --dump prints every value instead");
    command->add_flag("--dump", options->dump,
                      "Print the 119 rows, one a line, each as its 119 values joined by ','; "
                      "every value with 17 significant digits, so it reads back exactly");
    add_decimal_separator_option(*command, options->decimal_separator, "the matrix values");
    command
        ->add_option("FILE", options->file,
                     "Correction-matrix file (CSV): six header lines, then 119 lines of a label "
                     "and 119 values, each value followed by a comma")
        ->required();
    // Only what applies to reading a matrix: no --help-all, and an exit status of its own.
    command->set_help_all_flag();
    command->footer(
        "Exit status: 0 the matrix was read, 1 it could not be read (the reason on stderr), 2 "
        "wrong usage.");
    command->callback([options, &exit_status] { exit_status = run_matrix(*options); });
}

}  // namespace kalvenor::cli
