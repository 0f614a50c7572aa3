// kalvenor-cli check-matrix --matrix M.csv --calibration CAL.binx --doses DE.csv
// Asks whether a correction matrix explains a calibration measurement.

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "calibration/check_matrix.hpp"
#include "cli/calibration_inputs.hpp"
#include "cli/cli_support.hpp"
#include "cli/commands.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::cli {

namespace {

// The matrix leaves significant structure in the calibration data.
constexpr int kStructureLeft = 3;

// The '.' is only a starting value: registering --decimal-separator replaces it with the locale's
// separator before anything is parsed.
struct CheckMatrixOptions {
    std::string matrix;
    std::string calibration;
    std::string doses;
    char32_t decimal_separator = U'.';
};

// Returns 0 when the matrix explains the data, 3 when significant structure is left and 1 when the
// check could not be completed, so a script can tell a poor matrix from a failed run.
int run_check_matrix(const CheckMatrixOptions& options) {
    const std::optional<CorrectionMatrix> matrix =
        read_matrix_or_report(options.matrix, options.decimal_separator);
    // The matrix is read first, so an unreadable one ends the run before the calibration files are
    // opened.
    if (!matrix) return 1;
    const std::optional<CalibrationInputs> in =
        read_calibration_inputs(options.calibration, options.doses);
    if (!in) return 1;
    calibration::CheckResult result;
    try {
        result = calibration::check_matrix(*matrix, in->joined.grains);
    } catch (const RunError& e) {
        print_failure(options.doses, e);
        return 1;
    }
    std::cout << calibration::check_output_text(result);
    // A failed write takes precedence over the verdict: status 3 is returned only when the report
    // got out in full.
    if (!flush_stdout_or_report()) return 1;
    return result.significant ? kStructureLeft : 0;
}

}  // namespace

void add_check_matrix_command(CLI::App& app, int& exit_status) {
    auto options = std::make_shared<CheckMatrixOptions>();
    CLI::App* command = app.add_subcommand(
        "check-matrix",
        "Check whether a correction matrix explains a calibration measurement: each grain's De "
        "times its factor, the holes' means, the spread, trends and clustering left, and whether "
        "the matrix turned or mirrored explains the data better. Exit status 3 when the matrix "
        "leaves significant structure (any test's p-value below 0.002)");
    command->add_option("--matrix", options->matrix, "The correction-matrix file (CSV)")
        ->required();
    add_calibration_options(*command, options->calibration, options->doses);
    add_decimal_separator_option(*command, options->decimal_separator, "the matrix values");
    // The options above were registered by reference into *options. This callback's copy of the
    // shared_ptr keeps that storage alive after the function returns.
    command->callback([options, &exit_status] { exit_status = run_check_matrix(*options); });
}

}  // namespace kalvenor::cli
