#pragma once
// Where the grain holes of a demo disc lie. A single-grain disc carries a 10 x 10
// grid of holes, numbered 1-100 row by row; the reader records each hole's x and y.
// Every time a disc is put back in its carousel position it sits a little
// differently: its centre moves by a few units and its grid turns by a fraction
// of a degree, mostly in the same way for the same position.

#include <array>
#include <cstdint>

namespace kalvenor::demo {

// Hole pitch in coordinate units (micrometres): the corner holes 1 and 10 lie nine
// pitches apart, 5400 units, which the matrix maps onto 63.78 cells.
inline constexpr double kHolePitch = 600.0;
// Where the reader puts a disc's centre when it sits perfectly.
inline constexpr double kNominalCentreX = 5000.0;
inline constexpr double kNominalCentreY = 5000.0;

struct DiscPlacement {
    double centre_x = kNominalCentreX;
    double centre_y = kNominalCentreY;
    double rotation_degrees = 0.0;  // anticlockwise
};

struct GrainCoord {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// How the disc at `position` sat when measured in (`run`, `set`): a shift and
// turn kept by the position, plus a small one for this measurement. Position 7,
// run 3 of set 2 was seated badly, far off the others, so the demo report shows an
// outlier position.
DiscPlacement demo_placement(std::int32_t position, std::int32_t run, std::int32_t set);

// The recorded coordinates of grains 1-100 (index 0 is grain 1). Grain 1 has the
// smallest x and y, grain 10 the largest x in that row, grain 100 the largest of
// both. Each hole is rounded to whole units after a jitter of up to a unit, as a
// camera finds it; `seed` chooses the jitter.
std::array<GrainCoord, 100> grain_coordinates(const DiscPlacement& placement, std::uint64_t seed);

}  // namespace kalvenor::demo
