#pragma once

#include <cstdint>

namespace kalvenor {

// Round to the nearest integer, halves to the even neighbour. A result outside the
// 32-bit signed range fails with "Range check error"; a NaN, or a value too large
// to round at all, with "Invalid floating point operation".
std::int32_t round_to_int32(double value);

}  // namespace kalvenor
