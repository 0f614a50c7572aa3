/*
 * Checks the integer, rounding and floating-point helpers at the edges of their ranges, where a
 * result is still exact or the call must fail. Each failing call runs in a lambda handed to
 * error_of, and the text that comes back is compared whole, so a reworded message breaks these
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/checked_float.hpp"
#include "runtime/checked_int.hpp"
#include "runtime/rounding.hpp"
#include "runtime/run_error.hpp"
#include "tests/support/error_capture.hpp"

namespace kalvenor {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

using test::error_of;

TEST(CheckedInt, InRangeResultsAreExact) {
    EXPECT_EQ(checked_add(kMax - 1, 1), kMax);
    EXPECT_EQ(checked_sub(kMin + 1, 1), kMin);
    // 46340 is the largest integer whose square fits in a signed 32-bit value; 46341 squared is
    // 2147488281, which is why the overflow test uses it.
    EXPECT_EQ(checked_mul(46340, 46340), 2147395600);
    EXPECT_EQ(checked_mul(-65536, 32768), kMin);
}

TEST(CheckedInt, OverflowFails) {
    EXPECT_EQ(error_of([] { checked_add(kMax, 1); }), "Integer overflow");
    EXPECT_EQ(error_of([] { checked_sub(kMin, 1); }), "Integer overflow");
    // The result would be 2^31, one above kMax, since kMin has no positive counterpart.
    EXPECT_EQ(error_of([] { checked_sub(0, kMin); }), "Integer overflow");
    EXPECT_EQ(error_of([] { checked_mul(46341, 46341); }), "Integer overflow");
}

TEST(Rounding, HalvesGoToEven) {
    // Ties pick the even neighbour: 300.5 gives 300 but 301.5 gives 302. The range is judged after
    // rounding, so -2147483648.5 lies below kMin yet passes, as its tie goes to kMin.
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {3.5, 4},
                 {-0.5, 0},
                 {-1.5, -2},
                 {-2.5, -2},
                 {2.4999999, 2},
                 {2.5000001, 3},
                 {300.5, 300},
                 {301.5, 302},
                 {2147483647.4, kMax},
                 {-2147483648.5, kMin}};
    for (const auto& c : cases)
        EXPECT_EQ(round_to_int32(c.in), c.out) << c.in;
}

TEST(Rounding, OutOfRangeFails) {
    // This tie goes to the even 2147483648, one past kMax, whereas 2147483647.4 rounds down and
    // fits.
    EXPECT_EQ(error_of([] { round_to_int32(2147483647.5); }), "Range check error");
    EXPECT_EQ(error_of([] { round_to_int32(-2147483649.0); }), "Range check error");
    // 1e19 is beyond even a signed 64-bit integer and is reported like NaN, not as a range error.
    EXPECT_EQ(error_of([] { round_to_int32(1e19); }), "Invalid floating point operation");
    EXPECT_EQ(error_of([] { round_to_int32(std::nan("")); }), "Invalid floating point operation");
}

TEST(CheckedFloat, DivisionFailures) {
    EXPECT_EQ(checked_div(63.78, 400.0), 63.78 / 400.0);
    EXPECT_EQ(error_of([] { checked_div(1.0, 0.0); }), "Floating point division by zero");
    EXPECT_EQ(error_of([] { checked_div(-1.0, -0.0); }), "Floating point division by zero");
    EXPECT_EQ(error_of([] { checked_div(0.0, 0.0); }), "Invalid floating point operation");
    EXPECT_EQ(error_of([] { checked_div(1e300, 1e-300); }), "Floating point overflow");
    EXPECT_EQ(checked_div(1e-300, 1e300), 0.0);  // underflow passes silently
}

TEST(CheckedFloat, SumsAndDifferences) {
    EXPECT_EQ(checked_add(0.1, 0.2), 0.1 + 0.2);
    EXPECT_EQ(checked_sub(1e-300, 1e-300), 0.0);
    EXPECT_EQ(error_of([] { checked_add(1.7e308, 1.7e308); }), "Floating point overflow");
    EXPECT_EQ(error_of([] { checked_sub(-1.7e308, 1.7e308); }), "Floating point overflow");
    EXPECT_EQ(error_of([] { checked_sub(INFINITY, INFINITY); }),
              "Invalid floating point operation");
    EXPECT_EQ(error_of([] { checked_add(std::nan(""), 1.0); }), "Invalid floating point operation");
    EXPECT_EQ(checked_add(INFINITY, 1.0), INFINITY);  // an infinite operand carries on
}

TEST(CheckedFloat, MultiplicationAndRoot) {
    EXPECT_EQ(error_of([] { checked_mul(1e200, 1e200); }), "Floating point overflow");
    EXPECT_EQ(error_of([] { checked_mul(INFINITY, 0.0); }), "Invalid floating point operation");
    EXPECT_EQ(checked_mul(INFINITY, 2.0), INFINITY);
    EXPECT_EQ(checked_sqrt(160000.0), 400.0);
    EXPECT_EQ(error_of([] { checked_sqrt(-1.0); }), "Invalid floating point operation");
}

TEST(CheckedFloat, SinglePrecisionRounding) {
    EXPECT_EQ(to_single(10.0 * 1.05), 10.5f);
    // The largest float is 0x1.fffffep127, and halfway from it to 2^128 is 0x1.ffffffp127. This
    // double lies just below halfway and rounds down; the tie itself, tried next, rounds to 2^128
    // and overflows.
    EXPECT_EQ(to_single(0x1.fffffefffffffp127), std::numeric_limits<float>::max());
    EXPECT_EQ(error_of([] { to_single(0x1.ffffffp127); }), "Floating point overflow");
    EXPECT_EQ(error_of([] { to_single(-1e39); }), "Floating point overflow");
    EXPECT_EQ(to_single(1e-50), 0.0f);  // underflow passes silently
    EXPECT_TRUE(std::isinf(to_single(INFINITY)));
}

}  // namespace
}  // namespace kalvenor
