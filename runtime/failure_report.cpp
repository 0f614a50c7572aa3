/*
 * Turns a run-time error into the report shown to users; a bare code and text are first wrapped in
 * a RunError, so both forms are filled alike.
 */
#include "runtime/failure_report.hpp"

#include "runtime/failure_hints.hpp"

namespace kalvenor {

FailureReport failure_report(const RunError& error) {
    return FailureReport{
        .code = error.code,
        .text = error.what(),
        .located = located_message(error),
        .hint = failure_hint(error.code, error.hint),
        .line = error.line,
        .offset = error.offset,
    };
}

FailureReport failure_report(FailureCode code, std::string_view text) {
    return failure_report(RunError(code, text));
}

}  // namespace kalvenor
