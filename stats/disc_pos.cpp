#include "stats/disc_pos.hpp"

#include <cmath>
#include <numbers>

#include "runtime/checked_float.hpp"
#include "runtime/checked_int.hpp"

namespace kalvenor {

namespace {
// Centres are rescaled so that a disc whose corner grains lie this far apart keeps
// its coordinates unchanged.
constexpr double kReferenceSpacing = 5400.0;
}  // namespace

void AddDiscPos(DiscPosList& list, std::int32_t run, std::int32_t set, std::int32_t position,
                std::int32_t x1, std::int32_t y1, std::int32_t x100, std::int32_t y100,
                double spacing, std::int32_t centre_x, std::int32_t centre_y) {
    // Everything is computed before the list is touched, so a failure appends nothing.
    const double h = checked_div(kReferenceSpacing, spacing);
    const double x = checked_div(static_cast<double>(centre_x), h);
    const double y = checked_div(static_cast<double>(centre_y), h);

    const std::int32_t dy = checked_sub(y1, y100);
    const std::int32_t dx = checked_sub(x1, x100);
    // The one-argument arctangent of the slope: a disc turned by 180 degrees gives
    // the same angle, and the result stays strictly between -135 and 45.
    const double slope = checked_div(static_cast<double>(dy), static_cast<double>(dx));
    const double a = std::atan(slope) * 180.0 / std::numbers::pi - 45.0;

    list.push_back(TDiscPos{.pos = position, .run = run, .zet = set, .x = x, .y = y, .a = a});
}

}  // namespace kalvenor
