/*
 * Multiplies one dose by one factor, settling NaNs first, the dose's before the factor's, and then
 * infinity times zero, so that the final product is never an invalid operation.
 */
#include "binfile/dose_correction.hpp"

#include <cmath>
#include <cstdint>

#include "runtime/bit_cast.hpp"
#include "runtime/checked_float.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
// Meaningful for a NaN only, so corrected_dose tests isnan first: a set top mantissa bit marks it
// quiet.
bool is_signalling(float v) {
    return (bit_cast<std::uint32_t>(v) & 0x00400000u) == 0;
}
bool is_signalling(double v) {
    return (bit_cast<std::uint64_t>(v) & 0x0008000000000000u) == 0;
}
}  // namespace

std::optional<float> corrected_dose(float dose, double factor) {
    // A quiet NaN passes through a multiplication unchanged and raises nothing; a
    // signalling one is an invalid operation.
    if (std::isnan(dose)) {
        if (is_signalling(dose)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
        return std::nullopt;
    }
    if (std::isnan(factor)) {
        if (is_signalling(factor)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
        // A quiet NaN factor, unlike a quiet NaN dose, gives a value, so the dose becomes NaN.
        return static_cast<float>(factor);
    }
    if ((std::isinf(dose) && factor == 0.0) || (dose == 0.0f && std::isinf(factor))) {
        fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    }
    return to_single(static_cast<double>(dose) * factor);
}

}  // namespace kalvenor
