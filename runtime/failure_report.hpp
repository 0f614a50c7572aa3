#pragma once
// A failure as every shell shows it, made in one place: its code, its exact text,
// the text with its place and particulars, and its hint. The windows show `text` as
// it stands; the command-line tool, the page and the R package show `located`,
// then `hint` where there is one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/failure_code.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

struct FailureReport {
    FailureCode code = FailureCode::Internal;
    std::string text;     // the exact text
    std::string located;  // "byte 2544: Stream read error" (located_message)
    std::string hint;     // failure_hint: the failure's own words, then the table's
    std::optional<std::int64_t> line;
    std::optional<std::uint64_t> offset;
};

FailureReport failure_report(const RunError& error);
// A failure that names no place.
FailureReport failure_report(FailureCode code, std::string_view text);

}  // namespace kalvenor
