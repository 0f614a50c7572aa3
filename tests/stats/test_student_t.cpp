#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stats/outlier_critical_value.hpp"
#include "stats/student_t.hpp"

namespace kalvenor {
namespace {

// Published two-sided critical values of Student's t, six significant digits.
TEST(StudentTwoTailP, MatchesPublishedCriticalValues) {
    const struct {
        int nu;
        double t_05;  // the 97.5 % quantile: two-sided p = 0.05
        double t_01;  // the 99.5 % quantile: two-sided p = 0.01
    } cases[] = {
        {1, 12.7062, 63.6567},   {2, 4.30265, 9.92484},  {3, 3.18245, 5.84091},
        {4, 2.77645, 4.60409},   {5, 2.57058, 4.03214},  {6, 2.44691, 3.70743},
        {10, 2.22814, 3.16927},  {20, 2.08596, 2.84534}, {30, 2.04227, 2.75000},
        {100, 1.98397, 2.62589},
    };
    // The quantile where the tail reaches p lies within half a unit of the sixth
    // digit of the published value: the tail is above p just below it and below p
    // just above it.
    const auto brackets = [](int nu, double t, double p) {
        const double half_unit = 0.5 * std::pow(10.0, std::floor(std::log10(t)) - 5);
        return StudentTwoTailP(nu, t - half_unit) > p && StudentTwoTailP(nu, t + half_unit) < p;
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(brackets(c.nu, c.t_05, 0.05)) << "nu=" << c.nu;
        EXPECT_TRUE(brackets(c.nu, c.t_01, 0.01)) << "nu=" << c.nu;
        EXPECT_NEAR(StudentTwoTailP(c.nu, c.t_05), 0.05, 2e-6) << "nu=" << c.nu;
    }
}

TEST(StudentTwoTailP, IsOneAtZeroSymmetricAndZeroWithoutFreedom) {
    for (int nu : {1, 3, 5, 1000}) {
        EXPECT_EQ(StudentTwoTailP(nu, 0.0), 1.0) << nu;
        for (double t : {0.3, 1.0877, 2.5, 40.0})
            EXPECT_EQ(StudentTwoTailP(nu, -t), StudentTwoTailP(nu, t)) << nu << " " << t;
    }
    // nu = 1 is the Cauchy distribution: P(|T| >= 1) = 1/2 exactly.
    EXPECT_NEAR(StudentTwoTailP(1, 1.0), 0.5, 1e-15);
    EXPECT_EQ(StudentTwoTailP(0, 2.0), 0.0);
    EXPECT_EQ(StudentTwoTailP(-3, 0.0), 0.0);
    // t^2 beyond the double range: the tail is 0, not an error.
    EXPECT_EQ(StudentTwoTailP(5, 1e200), 0.0);
    EXPECT_EQ(StudentTwoTailP(5, -std::numeric_limits<double>::infinity()), 0.0);
}

TEST(OutlierCriticalValue, RangesTakeTheValueOfTheirLowestCount) {
    const struct {
        std::int64_t n;
        double value;
    } cases[] = {
        {3, 1.155},  {4, 1.492},  {5, 1.749},  {6, 1.944},
        {7, 2.097},  {8, 2.221},  {9, 2.323},  {10, 2.41},
        {14, 2.41},  {15, 2.705}, {19, 2.705}, {20, 2.884},
        {24, 2.884}, {25, 3.009}, {49, 3.009}, {50, 3.336},
        {99, 3.336}, {100, 3.6},  {1000, 3.6}, {std::numeric_limits<std::int64_t>::max(), 3.6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutlierCriticalValue(c.n), c.value) << c.n;
    EXPECT_FALSE(OutlierCriticalValue(2).has_value());
    EXPECT_FALSE(OutlierCriticalValue(-1).has_value());
}

}  // namespace
}  // namespace kalvenor
