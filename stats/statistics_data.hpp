#pragma once
// The statistics report as data: per carousel position its discs, their changes of
// angle, its statistics and outlier test; and the overall test over the changes of
// every position that passed. The report's text and every picture of it are made
// from this, never from each other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "stats/disc_pos.hpp"
#include "stats/position_statistics.hpp"

namespace kalvenor {

struct PositionReport {
    std::int32_t position = 0;
    std::vector<TDiscPos> discs;      // in list order
    std::vector<double> differences;  // from each disc's angle to the next one's: n - 1
    // With five or more discs; fewer get no statistics and are never outliers.
    std::optional<PositionStatistics> statistics;

    bool outlier() const { return statistics && statistics->outlier; }
};

struct OverallReport {
    std::size_t count = 0;  // the accepted differences, N
    OverallStatistics statistics;
};

struct StatisticsData {
    // The positions 1 to 48 that hold discs, in increasing order.
    std::vector<PositionReport> positions;
    // Only with more than five accepted differences.
    std::optional<OverallReport> overall;
};

// The statistics of the discs in `list`; records whose position lies outside 1 to 48
// take no part. Fails with the system's arithmetic errors where a spread overflows.
StatisticsData compute_statistics(const DiscPosList& list);

}  // namespace kalvenor
