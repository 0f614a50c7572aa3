#include "stats/statistics_data.hpp"

#include <array>

namespace kalvenor {

namespace {

constexpr std::int32_t kFirstPosition = 1;
constexpr std::int32_t kLastPosition = 48;
// Below this many discs a position shows its discs but no statistics.
constexpr std::size_t kFewestForStatistics = 5;
// The overall t-test needs more accepted differences than this.
constexpr std::size_t kMostWithoutOverall = 5;

}  // namespace

StatisticsData compute_statistics(const DiscPosList& list) {
    // Records of each position in list order; others are never reported.
    std::array<std::vector<TDiscPos>, kLastPosition - kFirstPosition + 1> by_position;
    for (const TDiscPos& disc : list)
        if (disc.pos >= kFirstPosition && disc.pos <= kLastPosition)
            by_position[static_cast<std::size_t>(disc.pos - kFirstPosition)].push_back(disc);

    StatisticsData data;
    std::vector<double> accepted;  // in position order
    for (std::int32_t p = kFirstPosition; p <= kLastPosition; ++p) {
        auto& discs = by_position[static_cast<std::size_t>(p - kFirstPosition)];
        if (discs.empty()) continue;
        PositionReport& report = data.positions.emplace_back();
        report.position = p;
        report.discs = std::move(discs);
        report.differences = AngleDifferences(report.discs);
        if (report.discs.size() >= kFewestForStatistics) {
            report.statistics = ComputePositionStatistics(report.discs, report.differences);
            if (!report.outlier())
                accepted.insert(accepted.end(), report.differences.begin(),
                                report.differences.end());
        }
    }
    if (accepted.size() > kMostWithoutOverall)
        data.overall = OverallReport{accepted.size(), ComputeOverallStatistics(accepted)};
    return data;
}

}  // namespace kalvenor
