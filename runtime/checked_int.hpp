#pragma once
// 32-bit signed integer arithmetic that fails with "Integer overflow" instead of
// wrapping, as every integer operation of the system is checked.

#include <cstdint>

#include "runtime/run_error.hpp"

namespace kalvenor {

inline std::int32_t checked_add(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) fail(FailureCode::IntegerOverflow, msg::kIntegerOverflow);
    return r;
}

inline std::int32_t checked_sub(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) fail(FailureCode::IntegerOverflow, msg::kIntegerOverflow);
    return r;
}

inline std::int32_t checked_mul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) fail(FailureCode::IntegerOverflow, msg::kIntegerOverflow);
    return r;
}

}  // namespace kalvenor
