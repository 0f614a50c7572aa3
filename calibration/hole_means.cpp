/*
 * Turns the grains' equivalent doses into one relative dose rate with a standard error for each
 * hole. The passes of hole_means depend on their order: the median rate of all grains sets the
 * scale, the scaled rates are sorted into holes, outliers are marked, and the means are taken over
 * the grains left. The scatter is pooled over the holes during that last pass, so the standard
 * errors that rest on it are finished only afterwards.
 */
#include "calibration/hole_means.hpp"

#include <algorithm>
#include <cmath>

#include "calibration/calibration_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::calibration {

namespace {

constexpr double kMadToSigma = 1.4826;
// Ten holes in a line span nine pitches, so the pitch is about 7.087 cells.
constexpr double kCellsPerPitch = 63.78 / 9.0;
constexpr double kCentreCell = 59.0;

// Works on its own copy, because nth_element reorders it, and needs at least one value. For an
// even count the lower middle value is the largest of those in front of the upper one: {4, 1, 3,
// 2} gives upper 3, lower 2 and the median 2.5.
double median(std::vector<double> values) {
    const std::size_t n = values.size();
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n / 2),
                     values.end());
    const double upper = values[n / 2];
    if (n % 2 == 1) return upper;
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n / 2));
    return (lower + upper) / 2.0;
}

struct Grain {
    double rate = 0;
    double rate_error = 0;  // 0 when the table gives none
    CellPlace place;
    bool set_aside = false;
};

}  // namespace

CellPlace nominal_hole_place(int grain) {
    // Grain 1 has grid row 0 and column 0, so its cell row is 59 + 4.5 x 7.087 = 90.9 and its cell
    // column 27.1: the cell row falls as y grows.
    const int grid_row = (grain - 1) / 10;  // y grows with it
    const int grid_column = (grain - 1) % 10;
    return CellPlace{.row = kCentreCell + (4.5 - grid_row) * kCellsPerPitch,
                     .column = kCentreCell + (grid_column - 4.5) * kCellsPerPitch};
}

HoleMeans hole_means(const std::vector<CalibrationGrain>& grains) {
    HoleMeans result;
    std::vector<double> all_rates;
    for (const CalibrationGrain& g : grains)
        all_rates.push_back(1.0 / g.de);
    if (all_rates.empty()) fail(FailureCode::TooFewHoles, msg::kTooFewHoles);
    result.rate_scale = median(all_rates);
    // A single grain without an error makes the whole calculation unweighted, since it could be
    // given no weight beside the others.
    result.weighted = std::all_of(grains.begin(), grains.end(),
                                  [](const CalibrationGrain& g) { return g.de_error.has_value(); });

    std::array<std::vector<Grain>, kHoles> holes;
    for (const CalibrationGrain& g : grains) {
        Grain grain{.rate = 1.0 / g.de / result.rate_scale, .place = g.place};
        if (result.weighted) grain.rate_error = *g.de_error / (g.de * g.de) / result.rate_scale;
        holes[static_cast<std::size_t>(g.grain - 1)].push_back(grain);
    }

    // The robust rule, on the holes with 3 grains or more: each grain against the
    // median of the others in its hole.
    std::array<std::vector<double>, kHoles> deviation_of;
    std::vector<double> deviations;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        if (holes[h].size() < 3) continue;
        for (std::size_t i = 0; i < holes[h].size(); ++i) {
            std::vector<double> others;
            for (std::size_t j = 0; j < holes[h].size(); ++j) {
                if (j != i) others.push_back(holes[h][j].rate);
            }
            const double d = std::abs(holes[h][i].rate / median(others) - 1.0);
            // Kept in the order of the hole's grains, so that index i means the same grain in both
            // arrays. Holes with fewer than 3 grains leave this empty and lose no grain.
            deviation_of[h].push_back(d);
            deviations.push_back(d);
        }
    }
    if (!deviations.empty()) {
        // A median deviation of 0.01 gives a scatter of 0.0148 and a limit of 7.4 %; at the floor
        // of 0.005 the limit is 2.5 %.
        const double robust_scatter =
            std::max(kMadToSigma * median(deviations), kLeastRobustScatter);
        for (std::size_t h = 0; h < holes.size(); ++h) {
            for (std::size_t i = 0; i < deviation_of[h].size(); ++i) {
                holes[h][i].set_aside = deviation_of[h][i] > kOutlierScatters * robust_scatter;
            }
        }
    }

    // Means, and the pooled scatter about them.
    double relative_squares = 0, chi_square = 0;
    std::size_t degrees = 0;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        HoleMean& m = result.holes[h];
        double sum = 0, weights = 0, rows = 0, columns = 0;
        for (const Grain& g : holes[h]) {
            if (g.set_aside) {
                ++m.set_aside;
                continue;
            }
            const double w = result.weighted ? 1.0 / (g.rate_error * g.rate_error) : 1.0;
            sum += w * g.rate;
            weights += w;
            // The place weighted as the rate: the mean rate is then the surface's value
            // at this place wherever the surface is linear across the hole.
            rows += w * g.place.row;
            columns += w * g.place.column;
            ++m.used;
        }
        result.grains_used += m.used;
        result.grains_set_aside += m.set_aside;
        // Prevents 0 / 0 here and, further down, used - 1 wrapping round for an unsigned zero.
        if (m.used == 0) continue;
        m.mean = sum / weights;
        m.place = CellPlace{.row = rows / weights, .column = columns / weights};
        m.standard_error = result.weighted ? std::sqrt(1.0 / weights) : 0.0;
        for (const Grain& g : holes[h]) {
            if (g.set_aside) continue;
            const double d = g.rate / m.mean - 1.0;
            relative_squares += d * d;
            if (result.weighted) {
                const double e = (g.rate - m.mean) / g.rate_error;
                chi_square += e * e;
            }
        }
        // Each mean takes up one degree: holes with 3, 2 and 1 grains used add 2 + 1 + 0 = 3.
        degrees += m.used - 1;
    }
    if (degrees > 0)
        result.grain_scatter = std::sqrt(relative_squares / static_cast<double>(degrees));
    if (result.weighted) {
        const double birge =
            degrees > 0 ? std::sqrt(chi_square / static_cast<double>(degrees)) : 1.0;
        for (HoleMean& m : result.holes)
            m.standard_error *= std::max(1.0, birge);
    } else {
        // Without errors in the table the scatter is the only source of a standard error, and it
        // needs a hole with two grains used.
        if (degrees == 0) fail(FailureCode::NoScatter, msg::kNoScatter);
        for (HoleMean& m : result.holes) {
            if (m.used > 0) {
                m.standard_error =
                    m.mean * result.grain_scatter / std::sqrt(static_cast<double>(m.used));
            }
        }
    }
    return result;
}

}  // namespace kalvenor::calibration
