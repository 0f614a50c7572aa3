/*
 * Converts between R values and the core's types for the package's entry points. Errors pass
 * through one function that builds the R list, whichever of the three forms they arrive in, so all
 * failures have the same fields. Arguments are checked before they are converted, and the progress
 * hook keeps its R callback alive for as long as the hook exists.
 */
#include "r_glue.h"

#include <utility>

#include "runtime/decimal_separator.hpp"
#include "runtime/locale_decimal_separator.hpp"
#include "runtime/utf8.hpp"

namespace kalvenor::r {

Rcpp::List error_fields(std::string_view file, const FailureReport& failure) {
    // Line and offset go out as doubles, exact up to 2^53 where an R integer stops at 2^31 - 1; an
    // absent one is NA, so the field is still there.
    return Rcpp::List::create(
        Rcpp::Named("message") = std::string(file) + ": " + failure.located,
        Rcpp::Named("code") = std::string(failure_code_name(failure.code)),
        Rcpp::Named("hint") = failure.hint,
        Rcpp::Named("line") =
            failure.line ? Rcpp::wrap(static_cast<double>(*failure.line)) : Rcpp::wrap(NA_REAL),
        Rcpp::Named("offset") = failure.offset ? Rcpp::wrap(static_cast<double>(*failure.offset))
                                               : Rcpp::wrap(NA_REAL));
}

Rcpp::List error_fields(std::string_view file, const RunError& error) {
    return error_fields(file, failure_report(error));
}

Rcpp::List error_fields(std::string_view file, FailureCode code, std::string_view message) {
    return error_fields(file, failure_report(code, message));
}
CorrectionMatrix correction_matrix_from(const Rcpp::NumericMatrix& values) {
    // The shape is checked first because the loops below index all kMatrixSize rows and columns.
    if (values.nrow() != kMatrixSize || values.ncol() != kMatrixSize)
        fail(FailureCode::MatrixShape, msg::kRangeCheckError);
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
    // Relies on the refusal check above, since an empty optional must not be dereferenced; stop()
    // throws, so refused text never gets here.
    return *decode_single_utf8(text);
}

std::function<void(std::uint64_t, std::uint64_t)> progress_hook(SEXP progress) {
    // The RObject, copied into the lambda, protects the R function from garbage collection between
    // calls.
    Rcpp::RObject callback(progress);
    return [callback](std::uint64_t done, std::uint64_t total) {
        // Comes before the early return, so a pass without a callback can be interrupted too.
        Rcpp::checkUserInterrupt();
        if (callback.isNULL() || total == 0) return;
        Rcpp::Function update(static_cast<SEXP>(callback));
        update(static_cast<double>(done) / static_cast<double>(total));
    };
}

}  // namespace kalvenor::r
