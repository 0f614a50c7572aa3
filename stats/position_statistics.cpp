/*
 * Reduces the discs of one position, or a bare list of angle differences, to summaries and test
 * results. AngleDifferences supplies the differences, which the caller passes back in. Within each
 * computation the summaries come first, because both tests take their mean and spread from them.
 */
#include "stats/position_statistics.hpp"

#include <cmath>
#include <cstdint>

#include "runtime/checked_float.hpp"
#include "runtime/run_error.hpp"
#include "stats/outlier_critical_value.hpp"
#include "stats/student_t.hpp"

namespace kalvenor {

namespace {

double as_double(std::size_t count) {
    return static_cast<double>(count);
}

// Calls value_at twice for each index, so it must give the same value both times. For 1, 2, 3, 4,
// 5 the mean is 3, the squares add up to 10, sd is sqrt(10 / 4) = 1.58 and se 0.71.
template <typename Get>
Summary summarize(std::size_t m, Get value_at) {
    double sum = 0;
    for (std::size_t i = 0; i < m; ++i)
        sum = checked_add(sum, value_at(i));
    Summary s;
    s.mean = checked_div(sum, as_double(m));
    double squares = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double deviation = checked_sub(value_at(i), s.mean);
        squares = checked_add(squares, checked_mul(deviation, deviation));
    }
    // Needs at least two values: a single one leaves 0 / 0 here.
    s.sd = checked_sqrt(checked_div(squares, as_double(m - 1)));
    s.se = checked_div(s.sd, std::sqrt(as_double(m)));
    return s;
}

Summary summarize(const std::vector<double>& values) {
    return summarize(values.size(), [&](std::size_t i) { return values[i]; });
}

// Grubbs: the largest distance from the mean in standard deviations, strictly above
// the critical value. Values that all sit on their mean are no outlier; their spread
// is 0 and the ratio would be 0 / 0.
template <typename Get>
AxisTest grubbs_test(std::size_t n, const Summary& s, double critical, Get value_at) {
    AxisTest test;
    double largest = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const double distance = std::fabs(checked_sub(value_at(i), s.mean));
        if (distance > largest) {
            largest = distance;
            test.farthest = i;
        }
    }
    if (largest == 0) return test;
    test.ratio = checked_div(largest, s.sd);
    // Five centres 0, 0, 0, 0, 10 have mean 2 and sd 4.47; the last lies 8 / 4.47 = 1.79 away,
    // above the critical 1.749.
    test.outlier = *test.ratio > critical;
    return test;
}

// t = sqrt(m) x mean / sd over m values, p with m - 1 degrees of freedom.
TTest t_test(std::size_t m, const Summary& s) {
    TTest test;
    if (s.sd == 0) return test;
    // Four values with mean 2 and sd 4 give t = 2 x 2 / 4 = 1, with 3 degrees of freedom.
    const double t = checked_div(checked_mul(std::sqrt(as_double(m)), s.mean), s.sd);
    test.t = t;
    test.p = StudentTwoTailP(static_cast<std::int64_t>(m) - 1, t);
    return test;
}

}  // namespace

std::vector<double> AngleDifferences(const std::vector<TDiscPos>& discs) {
    std::vector<double> differences;
    // Starts at the second disc, so an empty list or a single disc yields no differences; angles
    // 10, 12, 9 yield 2 and -3.
    for (std::size_t k = 1; k < discs.size(); ++k)
        differences.push_back(checked_sub(discs[k].a, discs[k - 1].a));
    return differences;
}

PositionStatistics ComputePositionStatistics(const std::vector<TDiscPos>& discs,
                                             const std::vector<double>& differences) {
    const std::size_t n = discs.size();
    const auto x_at = [&](std::size_t i) { return discs[i].x; };
    const auto y_at = [&](std::size_t i) { return discs[i].y; };

    PositionStatistics stats;
    stats.x = summarize(n, x_at);
    stats.y = summarize(n, y_at);
    stats.angle = summarize(n, [&](std::size_t i) { return discs[i].a; });
    stats.diff = summarize(differences);

    // The table has no value below 3 discs, and value() would throw there.
    stats.critical = OutlierCriticalValue(static_cast<std::int64_t>(n)).value();
    stats.x_test = grubbs_test(n, stats.x, stats.critical, x_at);
    stats.y_test = grubbs_test(n, stats.y, stats.critical, y_at);
    // One outlying axis is enough to mark the position; the angle takes no part.
    stats.outlier = stats.x_test.outlier || stats.y_test.outlier;

    stats.diff_test = t_test(differences.size(), stats.diff);
    return stats;
}

OverallStatistics ComputeOverallStatistics(const std::vector<double>& differences) {
    OverallStatistics stats;
    stats.diff = summarize(differences);
    stats.diff_test = t_test(differences.size(), stats.diff);
    return stats;
}

}  // namespace kalvenor
