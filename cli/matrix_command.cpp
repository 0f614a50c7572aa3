// kalvenor-cli matrix [--dump] [--decimal-separator C] FILE
// Reads a correction-matrix file as the window does and shows what it holds.

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>

#include "cli/cli_support.hpp"
#include "cli/commands.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/number_text.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::cli {

namespace {

constexpr int kCentre = kMatrixSize / 2;

struct MatrixOptions {
    std::string file;
    bool dump = false;
    char32_t decimal_separator = U'.';
};

// Locale-free, as printf's %.<digits>g in the C locale; 17 digits give every
// double back exactly.
std::string format_number(double value, int digits = 17) {
    return general_text(value, digits);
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

std::string cell_text(const CorrectionMatrix& matrix, int r, int c) {
    return format_number(matrix[r][c]) + " at (" + std::to_string(r) + ", " + std::to_string(c) +
           ")";
}

std::string summary_text(const CorrectionMatrix& matrix) {
    int min_r = 0, min_c = 0, max_r = 0, max_c = 0;
    long double mean = 0;  // a sum of shares: cannot overflow where the cells do not
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            const double v = matrix[r][c];
            if (v < matrix[min_r][min_c]) min_r = r, min_c = c;
            if (v > matrix[max_r][max_c]) max_r = r, max_c = c;
            mean += static_cast<long double>(v) / (kMatrixSize * kMatrixSize);
        }
    }
    return "Minimum: " + cell_text(matrix, min_r, min_c) + "\n" +
           "Maximum: " + cell_text(matrix, max_r, max_c) + "\n" +
           "Mean: " + format_number(static_cast<double>(mean), 15) + "\n" + "Centre cell (" +
           std::to_string(kCentre) + ", " + std::to_string(kCentre) +
           "): " + format_number(matrix[kCentre][kCentre]) + "\n";
}

int run_matrix(const MatrixOptions& options) {
    const std::optional<CorrectionMatrix> matrix =
        read_matrix_or_report(options.file, options.decimal_separator);
    if (!matrix) return 1;
    std::cout << (options.dump ? dump_text(*matrix) : summary_text(*matrix));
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
    add_decimal_separator_option(*command, options->decimal_separator);
    command
        ->add_option("FILE", options->file,
                     "Correction-matrix file (CSV): six header lines, then 119 lines of a label "
                     "and 119 values, each value followed by a comma")
        ->required();
    command->callback([options, &exit_status] { exit_status = run_matrix(*options); });
}

}  // namespace kalvenor::cli
