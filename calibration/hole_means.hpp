#pragma once
// The relative dose rate of each of the 100 grain holes, from the grains measured in
// it. A grain's dose rate is proportional to 1 / De; rates are divided by the median
// rate of all grains, so that a hole's mean is near 1.
//
// Outliers: in every hole with at least 3 grains, a grain's deviation from the median
// rate of the other grains in its hole is taken relative to that median (the others
// only, so that a grain does not pull the median towards itself). The grains' robust
// scatter is 1.4826 times the median of those deviations over all such grains
// (pooled, since a hole holds too few grains for a scatter of its own), at least
// 0.5 %. A grain more than 5 robust scatters off is set aside.
//
// A hole's mean: without standard errors the plain mean of its grains' rates, its
// standard error the grains' scatter (relative, pooled over the holes with two grains
// or more) times the mean, over the square root of the grains. With standard errors
// (a rate's error is De's error / De^2) the mean weighted by 1 / error^2, its standard
// error sqrt(1 / sum of weights) times the pooled Birge ratio (the square root of
// chi-square per degree of freedom about the hole means) where that exceeds 1, so that
// grains scattered more than their errors say are not taken as more certain.

#include <array>
#include <cstddef>
#include <vector>

#include "binfile/disc_geometry.hpp"
#include "calibration/calibration_grains.hpp"

namespace kalvenor::calibration {

inline constexpr int kHoles = 100;
inline constexpr double kOutlierScatters = 5.0;
// Grains hardly scattered (simulated ones) set none aside for differing by rounding.
inline constexpr double kLeastRobustScatter = 0.005;

struct HoleMean {
    std::size_t used = 0;  // 0: no grain, and nothing else here holds
    std::size_t set_aside = 0;
    CellPlace place;  // mean place of the grains used, weighted as the mean rate
    double mean = 0;  // relative rate
    double standard_error = 0;
};

struct HoleMeans {
    std::array<HoleMean, kHoles> holes{};  // index 0 is hole (grain) 1
    std::size_t grains_used = 0;
    std::size_t grains_set_aside = 0;
    double rate_scale = 1;  // the median rate 1 / De the relative rates are divided by
    bool weighted = false;
    // The grains' relative scatter of rate about their hole's mean (pooled standard
    // deviation); 0 where no hole holds two grains.
    double grain_scatter = 0;
};

// Fails with msg::kNoScatter when the standard errors cannot be told.
HoleMeans hole_means(const std::vector<CalibrationGrain>& grains);

// The holes' grid place by grain number 1-100 (row of the grid, column of the grid)
// and a hole's nominal place in cell coordinates: the grid of 10 x 10 about cell
// (59, 59), its corner holes 63.78 cells apart, grain 1 at the smallest x and y.
CellPlace nominal_hole_place(int grain);

}  // namespace kalvenor::calibration
