#include "r_glue.h"

#include <array>
#include <utility>

#include "binfile/output_plan.hpp"
#include "binfile/pass_messages.hpp"
#include "runtime/decimal_separator.hpp"
#include "runtime/locale_decimal_separator.hpp"
#include "runtime/utf8.hpp"

namespace kalvenor::r {

namespace {

// The texts each code's failures start with, most specific first; texts are
// matched after any "line N: " or "byte N: " in front.
struct CodeRule {
    std::string_view start;
    std::string_view code;
};
constexpr std::array kStartRules = {
    CodeRule{"Cannot open file", "cannot_open"},
    CodeRule{"Cannot create file", "cannot_create"},
    CodeRule{"List index out of bounds", "list_index_out_of_bounds"},
    CodeRule{"Integer overflow", "integer_overflow"},
    CodeRule{"Range check error", "range_check"},
    CodeRule{"Floating point division by zero", "division_by_zero"},
    CodeRule{"Invalid floating point operation", "invalid_operation"},
    CodeRule{"Floating point overflow", "float_overflow"},
    CodeRule{"Stream read error", "read_error"},
    CodeRule{"Stream write error", "write_error"},
    CodeRule{msg::kInvalidRecord, "invalid_record"},
    CodeRule{"Bin file Version", "unsupported_version"},
    CodeRule{msg::kIncompleteDiscGroup, "incomplete_disc_group"},
    CodeRule{msg::kCallRefused, "call_refused"},
};
// Texts that name their place first ("Line 7 holds ...").
constexpr std::array kContainsRules = {
    CodeRule{"is not a valid floating point value", "invalid_value"},
    CodeRule{" values, not the 119 a data line needs", "too_few_values"},
    CodeRule{"every data line must use the same separator", "mixed_separators"},
};

std::string_view without_place(std::string_view message) {
    for (const std::string_view place : {"line ", "byte "}) {
        if (!message.starts_with(place)) continue;
        const std::size_t colon = message.find(": ");
        if (colon != std::string_view::npos) return message.substr(colon + 2);
    }
    return message;
}

}  // namespace

std::string error_code(std::string_view message) {
    const std::string_view text = without_place(message);
    for (const CodeRule& rule : kStartRules) {
        if (text.starts_with(rule.start)) return std::string(rule.code);
    }
    for (const CodeRule& rule : kContainsRules) {
        if (text.find(rule.start) != std::string_view::npos) return std::string(rule.code);
    }
    return "error";
}

Rcpp::List error_fields(std::string_view file, const RunError& error) {
    const std::string located = located_message(error);
    return Rcpp::List::create(
        Rcpp::Named("message") = std::string(file) + ": " + located,
        Rcpp::Named("code") = error_code(located),
        Rcpp::Named("line") =
            error.line ? Rcpp::wrap(static_cast<double>(*error.line)) : Rcpp::wrap(NA_REAL),
        Rcpp::Named("offset") =
            error.offset ? Rcpp::wrap(static_cast<double>(*error.offset)) : Rcpp::wrap(NA_REAL));
}

Rcpp::List error_fields(std::string_view file, std::string_view message) {
    return error_fields(file, RunError(message));
}

CorrectionMatrix correction_matrix_from(const Rcpp::NumericMatrix& values) {
    if (values.nrow() != kMatrixSize || values.ncol() != kMatrixSize) fail(msg::kRangeCheckError);
    CorrectionMatrix matrix{};
    for (int row = 0; row < kMatrixSize; ++row) {
        for (int column = 0; column < kMatrixSize; ++column)
            matrix[row][column] = values(row, column);
    }
    return matrix;
}

char32_t decimal_separator_from(SEXP value) {
    if (Rf_isNull(value)) return locale_decimal_separator();
    const std::string text = Rcpp::as<std::string>(value);
    const std::string refusal = decimal_separator_refusal(text);
    if (!refusal.empty()) Rcpp::stop("decimal_separator: " + refusal);
    return *decode_single_utf8(text);
}

std::function<void(std::uint64_t, std::uint64_t)> progress_hook(SEXP progress) {
    Rcpp::RObject callback(progress);
    return [callback](std::uint64_t done, std::uint64_t total) {
        Rcpp::checkUserInterrupt();
        if (callback.isNULL() || total == 0) return;
        Rcpp::Function update(static_cast<SEXP>(callback));
        update(static_cast<double>(done) / static_cast<double>(total));
    };
}

}  // namespace kalvenor::r
