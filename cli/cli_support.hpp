#pragma once
// What the subcommands share: the decimal-separator option and the form in which
// failures are printed.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string_view>

#include "matrix/correction_matrix.hpp"
#include "runtime/failure_report.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::cli {

// Adds --decimal-separator C to `command`; `separator` starts as the locale's. Its help
// says it is the separator of `applies_to` ("the matrix values").
void add_decimal_separator_option(CLI::App& command, char32_t& separator,
                                  std::string_view applies_to);

// Adds the required --calibration and --doses options of the commands that make or
// check a matrix from a calibration measurement.
void add_calibration_options(CLI::App& command, std::string& calibration, std::string& doses);

// "<file>: <message>", or "<file>: line N: <message>" / "<file>: byte N: <message>"
// where the failure knows where it happened (FailureReport::located). On stderr,
// control characters (of a file name) shown as visible_text shows them, as in every
// line the tool prints. A failure with a hint gets a second line,
// "<file>: hint: <hint>".
void print_failure(std::string_view file, const FailureReport& failure);
void print_failure(std::string_view file, const RunError& error);
void print_failure(std::string_view file, FailureCode code, std::string_view message);

// "<file>: warning: <text>" on stderr.
void print_warning(std::string_view file, std::string_view text);

// The matrix in `file`, or empty after its failure was printed.
std::optional<CorrectionMatrix> read_matrix_or_report(const std::string& file,
                                                      char32_t decimal_separator);

// Flushes stdout; false after printing "standard output: Stream write error" when
// what was printed did not all get out (a full disk, a closed pipe).
bool flush_stdout_or_report();

}  // namespace kalvenor::cli
