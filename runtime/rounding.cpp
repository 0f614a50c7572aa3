#include "runtime/rounding.hpp"

#include <cmath>
#include <limits>

#include "runtime/run_error.hpp"

namespace kalvenor {

std::int32_t round_to_int32(double value) {
    // A value with no 64-bit integer near it (beyond +-2^63, or NaN) cannot be
    // rounded at all: an invalid operation. Any other value rounds, and only then is
    // a result outside 32 bits out of range.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (std::isnan(value) || value >= kTwo63 || value < -kTwo63)
        fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    const double rounded = std::nearbyint(value);  // default mode: nearest, ties to even
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        fail(FailureCode::RangeCheck, msg::kRangeCheckError);
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace kalvenor
