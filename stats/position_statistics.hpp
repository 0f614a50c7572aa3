#pragma once
// The numbers behind the statistics report: per-position summaries of centre, angle
// and change of angle, the Grubbs outlier test on the centres, and the t-tests on
// the changes of angle.

#include <optional>
#include <vector>

#include "stats/disc_pos.hpp"

namespace kalvenor {

// Mean, standard error and sample standard deviation of m values:
// mean = sum / m, sd = sqrt(sum of squared deviations / (m - 1)), se = sd / sqrt(m).
struct Summary {
    double mean = 0;
    double se = 0;
    double sd = 0;
};

// A t-test of whether the mean differs from zero. Both empty when the values do not
// vary at all, where t would divide by a zero spread.
struct TTest {
    std::optional<double> t;
    std::optional<double> p;
};

// The Grubbs test on one axis of a position's centres: how far the disc furthest
// from the mean lies, in standard deviations, against the critical value.
struct AxisTest {
    // Largest |value - mean| / SD; empty when the values do not vary at all (no
    // outlier then: the ratio would be 0 / 0).
    std::optional<double> ratio;
    std::size_t farthest = 0;  // index of that disc in the position's list (the first of equals)
    bool outlier = false;      // ratio strictly above the critical value
};

struct PositionStatistics {
    Summary x, y, angle, diff;
    double critical = 0;  // OutlierCriticalValue for the position's disc count
    AxisTest x_test, y_test;
    bool outlier = false;  // the Grubbs test found an outlier in x or in y
    TTest diff_test;
};

struct OverallStatistics {
    Summary diff;
    TTest diff_test;
};

// The change of angle from each disc to the next, in list order: n - 1 values.
std::vector<double> AngleDifferences(const std::vector<TDiscPos>& discs);

// For five or more discs of one position, in list order, and their differences.
PositionStatistics ComputePositionStatistics(const std::vector<TDiscPos>& discs,
                                             const std::vector<double>& differences);

// For the accepted differences of all positions, more than five of them.
OverallStatistics ComputeOverallStatistics(const std::vector<double>& differences);

}  // namespace kalvenor
