#include "runtime/checked_float.hpp"

#include <cmath>

#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
// Operands that were already infinite carry on as infinities; only a finite
// computation that leaves the range is an overflow.
double check_result(double r, bool operands_finite) {
    if (std::isnan(r)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    if (std::isinf(r) && operands_finite) fail(FailureCode::FloatOverflow, msg::kFloatOverflow);
    return r;
}
}  // namespace

double checked_add(double a, double b) {
    return check_result(a + b, std::isfinite(a) && std::isfinite(b));
}

double checked_sub(double a, double b) {
    return check_result(a - b, std::isfinite(a) && std::isfinite(b));
}

double checked_div(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    if (b == 0.0) {
        if (a == 0.0) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
        fail(FailureCode::DivisionByZero, msg::kDivisionByZero);
    }
    return check_result(a / b, std::isfinite(a) && std::isfinite(b));
}

double checked_mul(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    return check_result(a * b, std::isfinite(a) && std::isfinite(b));
}

double checked_sqrt(double a) {
    if (std::isnan(a) || a < 0.0) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    return std::sqrt(a);
}

float to_single(double value) {
    // Half a unit in the last place above the largest float: from here on the
    // nearest single-precision value is infinity.
    constexpr double kOverflowThreshold = 0x1.ffffffp127;
    if (std::isfinite(value) && std::fabs(value) >= kOverflowThreshold)
        fail(FailureCode::FloatOverflow, msg::kFloatOverflow);
    return static_cast<float>(value);
}

}  // namespace kalvenor
