/*
 * Registers options that several commands share and gives their messages a single form. The
 * print_failure overloads for an error or a code both build a FailureReport and pass it to the
 * first overload, which does the printing. Failures and warnings go to stderr, which keeps them
 * out of the results on stdout and lets a failure of stdout itself be reported.
 */
#include "cli/cli_support.hpp"

#include <iostream>
#include <optional>
#include <string>

#include "cli/shown_path.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/decimal_separator.hpp"
#include "runtime/locale_decimal_separator.hpp"
#include "runtime/path_text.hpp"
#include "runtime/utf8.hpp"
#include "runtime/visible_text.hpp"

namespace kalvenor::cli {

void add_decimal_separator_option(CLI::App& command, char32_t& separator,
                                  std::string_view applies_to) {
    // Must come before the option is built, because the help text below shows this value as the
    // default. `separator` is captured by reference and has to live until parsing is done; the
    // validator runs before the function that dereferences the decoded character.
    separator = locale_decimal_separator();
    command
        .add_option_function<std::string>(
            "--decimal-separator",
            [&separator](const std::string& value) { separator = *decode_single_utf8(value); },
            "Decimal separator of " + std::string(applies_to) + " (default: the locale's, now '" +
                encode_utf8(separator) + "')")
        ->type_name("C")
        ->check(CLI::Validator([](std::string& value) { return decimal_separator_refusal(value); },
                               "CHAR"));
}

void add_calibration_options(CLI::App& command, std::string& calibration, std::string& doses) {
    command.add_option("--calibration", calibration, "The calibration discs' BIN/BINX data file")
        ->required();
    command
        .add_option("--doses", doses,
                    "CSV table of the grains' equivalent doses: columns POSITION (or POS), "
                    "GRAIN, DE, optionally DE.ERROR (DE_ERROR, DE.ERR, DE_ERR), RUN and SET")
        ->required();
}

void print_failure(std::string_view file, const FailureReport& failure) {
    const std::string shown = shown_path(file);
    std::cerr << visible_text(shown + ": " + failure.located) << '\n';
    // The hint line is left out when the report has none.
    if (!failure.hint.empty()) std::cerr << visible_text(shown + ": hint: " + failure.hint) << '\n';
}

void print_failure(std::string_view file, const RunError& error) {
    print_failure(file, failure_report(error));
}

void print_failure(std::string_view file, FailureCode code, std::string_view message) {
    print_failure(file, failure_report(code, message));
}

void print_warning(std::string_view file, std::string_view text) {
    std::cerr << visible_text(shown_path(file) + ": warning: " + std::string(text)) << '\n';
}

// Turns the reader's exception into an empty result, so callers only have to test for a value.
std::optional<CorrectionMatrix> read_matrix_or_report(const std::string& file,
                                                      char32_t decimal_separator) {
    try {
        return read_correction_matrix(text_path(file), decimal_separator);
    } catch (const RunError& e) {
        print_failure(file, e);
        return std::nullopt;
    }
}

bool flush_stdout_or_report() {
    // The stream converts to false if this flush fails or an earlier write already did, so one
    // call at the end covers all the output.
    if (std::cout.flush()) return true;
    print_failure("standard output", FailureCode::WriteError, msg::kStreamWriteError);
    return false;
}

}  // namespace kalvenor::cli
