/*
 * Sorts a pass's outcome into no failure, for a corrected file, or one of two failures, given as a
 * bare code or as a full report; both switches must keep the same code for the same kind.
 */
#include "binfile/pass_failure.hpp"

#include "binfile/pass_messages.hpp"

namespace kalvenor {

std::optional<FailureCode> outcome_code(const CorrectionOutcome& outcome) {
    switch (outcome.kind) {
        case CorrectionOutcome::Kind::UnsupportedVersion:
            return FailureCode::UnsupportedVersion;
        case CorrectionOutcome::Kind::IncompleteDiscGroup:
            return FailureCode::IncompleteDiscGroup;
        case CorrectionOutcome::Kind::Corrected:
            break;
    }
    return std::nullopt;
}

std::optional<FailureReport> outcome_failure(const CorrectionOutcome& outcome) {
    switch (outcome.kind) {
        case CorrectionOutcome::Kind::UnsupportedVersion:
            return failure_report(FailureCode::UnsupportedVersion,
                                  msg::unsupported_version(outcome.version));
        case CorrectionOutcome::Kind::IncompleteDiscGroup: {
            // The error carries the long message, with the disc and its grains, and the group's
            // byte offset into the report.
            FailureReport failure =
                failure_report(RunError(FailureCode::IncompleteDiscGroup,
                                        msg::incomplete_disc_group(outcome.incomplete_group))
                                   .at_offset(outcome.group_offset));
            // Set last, so that the fixed sentence stands here without the disc details.
            failure.text = msg::kIncompleteDiscGroup;
            return failure;
        }
        case CorrectionOutcome::Kind::Corrected:
            break;
    }
    return std::nullopt;
}

}  // namespace kalvenor
