/*
 * Computes where a disc's holes are recorded, in two steps. demo_placement derives a centre and a
 * turn from position, run and set; grain_coordinates rotates the ideal grid by that turn, shifts
 * it to the centre, adds jitter and rounds. Seeded generators supply the random parts, so the same
 * arguments give the same places.
 */
#include "demo/demo_disc.hpp"

#include <cmath>
#include <numbers>

#include "demo/demo_random.hpp"

namespace kalvenor::demo {

DiscPlacement demo_placement(std::int32_t position, std::int32_t run, std::int32_t set) {
    const auto p = static_cast<std::uint64_t>(static_cast<std::uint32_t>(position));
    DemoRandom by_position(seed_of(0x9051710, p));
    DemoRandom by_measurement(
        seed_of(0x3EA5, p, static_cast<std::uint32_t>(run), static_cast<std::uint32_t>(set)));
    DiscPlacement d;
    // Both generators are drawn from in the order x, y, rotation; another order would change the
    // generated files.
    d.centre_x = kNominalCentreX + by_position.uniform(-25.0, 25.0) + 6.0 * by_measurement.normal();
    d.centre_y = kNominalCentreY + by_position.uniform(-25.0, 25.0) + 6.0 * by_measurement.normal();
    d.rotation_degrees = by_position.uniform(-0.6, 0.6) + 0.05 * by_measurement.normal();
    if (position == 7 && run == 3 && set == 2) {
        d.centre_x += 80.0;
        d.centre_y -= 60.0;
    }
    return d;
}

std::array<GrainCoord, 100> grain_coordinates(const DiscPlacement& placement, std::uint64_t seed) {
    DemoRandom jitter(seed);
    const double turn = placement.rotation_degrees * std::numbers::pi / 180.0;
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    std::array<GrainCoord, 100> grains{};
    for (int g = 0; g < 100; ++g) {
        // Grain 1 (g = 0) lies at u = v = -2700, grain 10 at u = 2700 in the same row.
        const double u = (g % 10 - 4.5) * kHolePitch;  // along a row of the grid
        const double v = (g / 10 - 4.5) * kHolePitch;  // from row to row
        const double x = placement.centre_x + u * c - v * s + jitter.uniform(-1.0, 1.0);
        const double y = placement.centre_y + u * s + v * c + jitter.uniform(-1.0, 1.0);
        grains[static_cast<std::size_t>(g)] = {static_cast<std::int32_t>(std::lround(x)),
                                               static_cast<std::int32_t>(std::lround(y))};
    }
    return grains;
}

}  // namespace kalvenor::demo
