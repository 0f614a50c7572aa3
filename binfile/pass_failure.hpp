#pragma once
// The failure a correction pass's outcome stands for, as every shell shows it.

#include <optional>

#include "binfile/correction_pass.hpp"
#include "runtime/failure_report.hpp"

namespace kalvenor {

// The code of the outcome's failure; none when it corrected the file.
std::optional<FailureCode> outcome_code(const CorrectionOutcome& outcome);

// The outcome's failure; none when it corrected the file. A disc group without all
// its reference grains keeps its exact text in `text` (the windows' box) and names
// the disc and its grains in `located`, after the group's byte offset.
std::optional<FailureReport> outcome_failure(const CorrectionOutcome& outcome);

}  // namespace kalvenor
