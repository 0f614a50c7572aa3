#pragma once
// What each kind of failure means in plain words, for the surfaces that show a hint
// after a failure's exact text (the command-line tool, the page, the R package).
// The windows show their exact boxes and no hints.

#include <string>
#include <string_view>

#include "runtime/failure_code.hpp"

namespace kalvenor {

// The hint of the table for `code`; empty where the text says all there is.
std::string_view failure_code_hint(FailureCode code);

// The hint a failure shows: its own words where it has them (`own`, as
// RunError::hint holds them), opened with a capital and closed with a full stop,
// then the table's hint for its code. Empty when neither has one.
std::string failure_hint(FailureCode code, std::string_view own);

}  // namespace kalvenor
