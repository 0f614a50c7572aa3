#pragma once
// What kalvenor-cli prints on stderr for a failure: its line, then its hint's line
// where it has a hint.

#include <string>
#include <string_view>

#include "runtime/failure_hints.hpp"

namespace kalvenor::test {

// "<file>: <located>\n" and, where the failure has a hint, "<file>: hint: <hint>\n":
// the table's hint for `code`, opened by the failure's `own` words where given.
inline std::string failure_lines(std::string_view file, std::string_view located, FailureCode code,
                                 std::string_view own = "") {
    std::string lines = std::string(file) + ": " + std::string(located) + "\n";
    const std::string hint = failure_hint(code, own);
    if (!hint.empty()) lines += std::string(file) + ": hint: " + hint + "\n";
    return lines;
}

}  // namespace kalvenor::test
