#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stats/disc_pos.hpp"
#include "stats/statistics_report.hpp"
#include "tests/support/disc_positions.hpp"

namespace kalvenor {
namespace {

using test::Disc;
using test::discs_at;
using test::kSevenDiscs;

TEST(StatisticsData, NumbersOfTheWorkedExample) {
    const StatisticsData data = compute_statistics(discs_at(2, kSevenDiscs));
    ASSERT_EQ(data.positions.size(), 1u);
    const PositionReport& p = data.positions[0];
    EXPECT_EQ(p.position, 2);
    EXPECT_EQ(p.discs.size(), 7u);
    ASSERT_EQ(p.differences.size(), 6u);
    EXPECT_NEAR(p.differences[1], -0.14, 1e-12);
    ASSERT_TRUE(p.statistics);
    const PositionStatistics& s = *p.statistics;
    EXPECT_NEAR(s.x.mean, 1012.386, 1e-3);
    EXPECT_NEAR(s.x.sd, 0.460, 1e-3);
    EXPECT_NEAR(s.diff.mean, 0.0533, 1e-4);
    EXPECT_NEAR(*s.diff_test.t, 1.0877, 1e-4);
    EXPECT_NEAR(*s.diff_test.p, 0.3264, 1e-4);
    EXPECT_EQ(s.critical, 2.097);
    EXPECT_NEAR(*s.x_test.ratio, 1.553, 1e-3);
    EXPECT_NEAR(*s.y_test.ratio, 1.405, 1e-3);
    EXPECT_FALSE(p.outlier());

    ASSERT_TRUE(data.overall);
    EXPECT_EQ(data.overall->count, 6u);
    EXPECT_NEAR(data.overall->statistics.diff.mean, 0.0533, 1e-4);
}

// The disc the outlier test weighs is the one furthest from the mean, on the axis
// that fails; the first of equals where two lie as far.
TEST(StatisticsData, OutlierNamesItsDiscAndAxis) {
    const struct {
        std::vector<double> values;  // x of the seven discs, or y when `on_y`
        bool on_y;
        std::size_t farthest;
        bool outlier;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 70}, false, 6, true},  // G = 2.27 > 2.097
        {{0, 0, 0, 0, 0, 0, 70}, true, 6, true},
        {{0, 0, 70, 0, 0, 0, 0}, false, 2, true},
        {{0, 1, 0, 1, 0, 1, 0}, false, 1, false},  // all as far: the first
    };
    for (const auto& c : cases) {
        std::vector<Disc> discs = kSevenDiscs;
        for (std::size_t i = 0; i < discs.size(); ++i)
            (c.on_y ? discs[i].y : discs[i].x) = c.values[i];
        const StatisticsData data = compute_statistics(discs_at(1, discs));
        const PositionStatistics& s = *data.positions.at(0).statistics;
        const AxisTest& tested = c.on_y ? s.y_test : s.x_test;
        const AxisTest& other = c.on_y ? s.x_test : s.y_test;
        EXPECT_EQ(tested.farthest, c.farthest) << c.on_y;
        EXPECT_EQ(tested.outlier, c.outlier);
        EXPECT_FALSE(other.outlier);
        EXPECT_EQ(s.outlier, c.outlier);
        EXPECT_EQ(data.positions[0].outlier(), c.outlier);
    }
}

TEST(StatisticsData, ValuesThatDoNotVaryHaveNoRatio) {
    std::vector<Disc> discs = kSevenDiscs;
    for (Disc& d : discs)
        d.x = 300;
    const StatisticsData data = compute_statistics(discs_at(6, discs));
    const PositionStatistics& s = *data.positions.at(0).statistics;
    EXPECT_FALSE(s.x_test.ratio);
    EXPECT_FALSE(s.x_test.outlier);
    EXPECT_TRUE(s.y_test.ratio);
}

TEST(StatisticsData, FewDiscsAndPositionsOutsideTheCarousel) {
    DiscPosList list = discs_at(49, kSevenDiscs);
    const DiscPosList three = discs_at(7, {kSevenDiscs.begin(), kSevenDiscs.begin() + 3});
    list.insert(list.end(), three.begin(), three.end());
    const StatisticsData data = compute_statistics(list);
    ASSERT_EQ(data.positions.size(), 1u);
    EXPECT_EQ(data.positions[0].position, 7);
    EXPECT_FALSE(data.positions[0].statistics);
    EXPECT_FALSE(data.positions[0].outlier());
    EXPECT_EQ(data.positions[0].differences.size(), 2u);
    EXPECT_FALSE(data.overall);
}

// The sheet holds each number as one item, also where a comma is the decimal
// separator and the text quotes it to keep it one field.
TEST(ReportSheet, ItemsAreTheTextsNumbersUnderEitherSeparator) {
    const struct {
        char32_t separator;
        ReportLine values;
        std::string line;
    } cases[] = {
        {U'.',
         {"", "", "", "0.330", "1.100", "6", "0.053", "0.049", "0.120"},
         ",,,0.330,1.100,6,0.053,0.049,0.120"},
        {U',',
         {"", "", "", "0,330", "1,100", "6", "0,053", "0,049", "0,120"},
         R"(,,,"0,330","1,100",6,"0,053","0,049","0,120")"},
    };
    for (const auto& c : cases) {
        const StatisticsReportParts parts =
            build_statistics_report(discs_at(2, kSevenDiscs), "a, b.bin", c.separator);
        ASSERT_EQ(parts.sheet.overall.size(), 4u);
        EXPECT_EQ(parts.sheet.overall[0], ReportLine{"BIN file: a, b.bin"});
        EXPECT_EQ(parts.sheet.overall[3], c.values);
        ASSERT_EQ(parts.sheet.positions.size(), 1u);
        EXPECT_EQ(parts.sheet.positions[0].position, 2);
        // The diff column: label, title row, headings, p-value, t-stat, N, ...
        const ReportLine& diff = parts.sheet.positions[0].lines[4];
        EXPECT_EQ(diff[1], "1st diff angle");
        EXPECT_EQ(diff[3], "0.326");
        EXPECT_EQ(diff.back(), "0.14");
        // The text is the sheet's lines, the file name as it came, quoted for its comma.
        EXPECT_EQ(parts.text.substr(0, 52),
                  "\"BIN file: a, b.bin\"\r\n,,,Statistics for first diff a");
        EXPECT_NE(parts.text.find("\r\n" + c.line + "\r\n\r\n"), std::string::npos);
        EXPECT_NE(parts.text.find("\r\n,\"1st diff angle\",,0.326,1.088,6,"), std::string::npos);
    }
}

}  // namespace
}  // namespace kalvenor
