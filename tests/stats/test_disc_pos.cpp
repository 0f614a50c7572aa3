/*
 * Checks how AddDiscPos turns a centre, two grain positions and a spacing into one record at the
 * end of the list. The spacing only scales the centre, and the grain positions only set the angle,
 * so each is tested with the other held fixed. Bad input raises an error and leaves the list as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/run_error.hpp"
#include "stats/disc_pos.hpp"
#include "tests/support/error_capture.hpp"

namespace kalvenor {
namespace {

// The centre is divided by h = 5400 / spacing: 2700 gives h = 2, so 1000 becomes 500. A negative
// spacing flips the signs.
TEST(AddDiscPos, RescalesTheCentreBySpacing) {
    const struct {
        double spacing;
        std::int32_t cx, cy;
        double x, y;
    } cases[] = {
        {5400.0, 1000, -250, 1000.0, -250.0},
        {2700.0, 1000, -250, 500.0, -125.0},
        {10800.0, 3, -1, 6.0, -2.0},
        {-5400.0, 7, 0, -7.0, 0.0},
        // h = 5400 / 3000 = 1.8 is not exact; x is the division by the stored h.
        {3000.0, 999, 1, 999.0 / (5400.0 / 3000.0), 1.0 / (5400.0 / 3000.0)},
    };
    for (const auto& c : cases) {
        DiscPosList list;
        AddDiscPos(list, 1, 2, 3, 0, 0, 10, 10, c.spacing, c.cx, c.cy);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].x, c.x) << c.spacing;
        EXPECT_EQ(list[0].y, c.y) << c.spacing;
    }
}

// The angle is atan(dy / dx) in degrees less 45: 7 and -7 give -45 - 45 = -90. Since only the
// quotient counts, negating both differences changes nothing.
TEST(AddDiscPos, AngleFromTheSlopeOfGrain1ToGrain100) {
    const struct {
        std::int32_t dx, dy;
        double a;
    } cases[] = {
        {10, 10, 0.0},  {-10, -10, 0.0},  // a half turn is not seen
        {7, -7, -90.0}, {-7, 7, -90.0},  {5, 0, -45.0}, {-5, 0, -45.0},
    };
    for (const auto& c : cases) {
        DiscPosList list;
        // dx = x1 - x100 and dy = y1 - y100.
        AddDiscPos(list, 1, 1, 1, 100 + c.dx, 200 + c.dy, 100, 200, 5400.0, 0, 0);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].a, c.a) << c.dx << "," << c.dy;
    }

    // Steep slopes approach, but never reach, the ends of the open range.
    DiscPosList list;
    // Here dy is 65535, more than 16 bits hold with a sign, so the difference must be taken in a
    // wider type.
    AddDiscPos(list, 1, 1, 1, 1, 32767, 0, -32768, 5400.0, 0, 0);
    AddDiscPos(list, 1, 1, 1, 1, -32768, 0, 32767, 5400.0, 0, 0);
    EXPECT_GT(list[0].a, 44.99);
    EXPECT_LT(list[0].a, 45.0);
    EXPECT_LT(list[1].a, -134.99);
    EXPECT_GT(list[1].a, -135.0);
}

TEST(AddDiscPos, KeepsEveryRecordInOrder) {
    DiscPosList list;
    // The three numbers after the list are run, zet and pos, in that order.
    AddDiscPos(list, 4, 5, 6, 0, 0, 10, 10, 5400.0, 1, 2);
    AddDiscPos(list, 4, 5, 6, 0, 0, 10, 10, 5400.0, 3, 4);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].pos, 6);
    EXPECT_EQ(list[0].run, 4);
    EXPECT_EQ(list[0].zet, 5);
    EXPECT_EQ(list[0].x, 1.0);
    EXPECT_EQ(list[1].x, 3.0);
    EXPECT_EQ(list[1].y, 4.0);
}

TEST(AddDiscPos, FailuresAppendNothing) {
    const struct {
        std::int32_t x1, y1, x100, y100;
        double spacing;
        std::string message;
    } cases[] = {
        {5, 0, 5, 9, 5400.0, "Floating point division by zero"},   // dx = 0
        {5, 9, 5, 9, 5400.0, "Invalid floating point operation"},  // dx = dy = 0
        {0, 0, 10, 10, 0.0, "Floating point division by zero"},    // spacing = 0
    };
    for (const auto& c : cases) {
        DiscPosList list;
        // A good record goes in first, so a size of 1 afterwards shows that the failed call
        // neither added nor removed one.
        AddDiscPos(list, 1, 1, 1, 0, 0, 10, 10, 5400.0, 0, 0);
        EXPECT_EQ(test::error_of([&] {
                      AddDiscPos(list, 1, 1, 2, c.x1, c.y1, c.x100, c.y100, c.spacing, 100, 100);
                  }),
                  c.message);
        EXPECT_EQ(list.size(), 1u);
    }
}

}  // namespace
}  // namespace kalvenor
