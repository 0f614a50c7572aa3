#pragma once
// What the package's entry points share: turning the core's errors into R data that
// the R side raises as conditions, the matrix as R holds it, and the pass's progress
// and interrupt hook.

#include <Rcpp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "matrix/correction_matrix.hpp"
#include "runtime/failure_report.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::r {

// list(message, code, hint, line, offset), where `message` reads as the command-line
// tool prints the failure, "<file>: <located message>", `code` is the failure's code
// name (the R side's condition class is "kalvenor_<code>") and `hint` the line the
// command-line tool prints after it ("" where there is none).
Rcpp::List error_fields(std::string_view file, const FailureReport& failure);
Rcpp::List error_fields(std::string_view file, const RunError& error);
Rcpp::List error_fields(std::string_view file, FailureCode code, std::string_view message);

// A 119 x 119 numeric R matrix as the core's matrix; "Range check error" for any
// other shape.
CorrectionMatrix correction_matrix_from(const Rcpp::NumericMatrix& values);

// The decimal separator an R argument names: NULL for the locale's, as the
// command-line tool takes it, or one character.
char32_t decimal_separator_from(SEXP value);

// Called by the pass as it goes: checks for an interrupt (throwing Rcpp's
// interrupt, which unwinds the pass so that everything unfinished is removed, and
// is raised in R once the call returns) and tells `progress` (an R function of the
// fraction done, or NULL) how far it is.
std::function<void(std::uint64_t, std::uint64_t)> progress_hook(SEXP progress);

}  // namespace kalvenor::r
