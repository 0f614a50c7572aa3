#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/run_error.hpp"
#include "stats/disc_pos.hpp"
#include "stats/statistics_report.hpp"
#include "tests/support/disc_positions.hpp"
#include "tests/support/error_capture.hpp"

namespace kalvenor {
namespace {

using test::add_discs;
using test::Disc;
using test::kSevenDiscs;

std::string lines(const std::vector<std::string>& text_lines) {
    std::string text;
    for (const std::string& line : text_lines)
        text += line + "\r\n";
    return text;
}

TEST(StatisticsReport, TooFewDiscs) {
    DiscPosList list;
    add_discs(list, 7,
              {{1, 1012.4, 987.6, 0.52}, {2, 1013.1, 986.9, 0.61}, {3, 1011.8, 987.2, 0.47}});
    EXPECT_EQ(
        StatisticsReport(list, "C:\\data\\sample.bin", U'.'),
        lines({
            R"(,,,,,,,,,,"R1 S1","R2 S1","R3 S1")",
            R"(P7,x,,"There are too few disc positions to do statistics on.",,,,,,,1012,1013,1012)",
            ",y,,,,,,,,,988,987,987",
            ",angle,,,,,,,,,0.52,0.61,0.47",
            R"(,"1st diff angle",,,,,,,,,,0.09,-0.14)",
            "",
        }));
    EXPECT_TRUE(list.empty());
}

TEST(StatisticsReport, FullStatisticsAndOverallBlock) {
    const std::vector<std::string> position_block = {
        R"(,,,p-value,t-stat,N,Mean,SE,SD,,"R1 S1","R2 S1","R3 S1","R4 S1","R5 S1","R6 S1","R7 S1")",
        "P2,x,,,,7,1012,0.2,0.5,,1012,1013,1012,1013,1012,1012,1013",
        ",y,,,,7,987,0.2,0.5,,988,987,987,988,987,987,988",
        ",angle,,,,7,0.65,0.05,0.13,,0.52,0.61,0.47,0.66,0.73,0.70,0.84",
        R"(,"1st diff angle",,0.326,1.088,6,0.05,0.05,0.12,,,0.09,-0.14,0.19,0.07,-0.03,0.14)",
        "",
    };
    // A cell holding a comma (a number under a comma locale, a file name) is quoted
    // as CSV quotes it, so that a spreadsheet reads each number in its own cell; a
    // full-stop report with a plain name keeps its bytes.
    const struct {
        char32_t separator;
        const char* file;
        const char* file_line;
        const char* values;
    } cases[] = {
        {U'.', "C:\\data\\sample.bin", "BIN file: C:\\data\\sample.bin",
         ",,,0.330,1.100,6,0.053,0.049,0.120"},
        {U',', "C:\\data\\sample.bin", "BIN file: C:\\data\\sample.bin",
         R"(,,,"0,330","1,100",6,"0,053","0,049","0,120")"},
        {U'.', "/lab/a,b \"v8\".bin", R"("BIN file: /lab/a,b ""v8"".bin")",
         ",,,0.330,1.100,6,0.053,0.049,0.120"},
    };
    for (const auto& c : cases) {
        DiscPosList list;
        add_discs(list, 2, kSevenDiscs);
        std::vector<std::string> expected = {
            c.file_line,
            ",,,Statistics for first diff angle for all valid disc positions:",
            ",,,p-value,t-stat,N,Mean,SE,SD",
            c.values,
            "",
        };
        expected.insert(expected.end(), position_block.begin(), position_block.end());
        EXPECT_EQ(StatisticsReport(list, c.file, c.separator), lines(expected)) << c.file;
        EXPECT_TRUE(list.empty());
    }
}

// The report's lines without their CR LF; a text not ending in CR LF fails.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text does not end in CR LF";
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return result;
}

std::vector<Disc> with_x(std::vector<Disc> discs, const std::vector<double>& xs) {
    for (std::size_t i = 0; i < discs.size(); ++i)
        discs[i].x = xs[i];
    return discs;
}

TEST(StatisticsReport, NothingToReport) {
    DiscPosList list;
    EXPECT_EQ(StatisticsReport(list, "f.bin", U'.'), "");

    // Positions outside 1 to 48 never show, but leave the list with the rest.
    for (std::int32_t position : {0, 49, -1, 1000})
        add_discs(list, position, kSevenDiscs);
    EXPECT_EQ(StatisticsReport(list, "f.bin", U'.'), "");
    EXPECT_TRUE(list.empty());
}

TEST(StatisticsReport, PositionsInOrderDiscsInListOrder) {
    DiscPosList list;
    add_discs(list, 48, {{9, 1.0, 2.0, 0.5}});
    add_discs(list, 3, {{5, 10.0, 20.0, 0.25}});
    add_discs(list, 49, {{1, 0.0, 0.0, 0.0}});
    add_discs(list, 3, {{2, 11.5, -20.5, -0.004}});
    list.push_back(TDiscPos{.pos = 3, .run = -1, .zet = 0, .x = 12.5, .y = 0.0, .a = 1.0});

    const std::vector<std::string> got = split_lines(StatisticsReport(list, "f.bin", U'.'));
    EXPECT_EQ(got,
              (std::vector<std::string>{
                  R"(,,,,,,,,,,"R5 S1","R2 S1","R-1 S0")",
                  R"(P3,x,,"There are too few disc positions to do statistics on.",,,,,,,10,12,12)",
                  ",y,,,,,,,,,20,-20,0",
                  ",angle,,,,,,,,,0.25,-0.00,1.00",
                  R"(,"1st diff angle",,,,,,,,,,-0.25,1.00)",
                  "",
                  R"(,,,,,,,,,,"R9 S1")",
                  R"(P48,x,,"There are too few disc positions to do statistics on.",,,,,,,1)",
                  ",y,,,,,,,,,2",
                  ",angle,,,,,,,,,0.50",
                  R"(,"1st diff angle",,,,,,,,,)",
                  "",
              }));
}

TEST(StatisticsReport, FiveDiscsUseThreeDegreesOfFreedom) {
    // Differences 1, 1, 1, 2: mean 1.25, SD 0.5, t = sqrt(4) x 1.25 / 0.5 = 5. For three
    // degrees of freedom P(|T| >= t) = 1 - (2/pi)(u + sin u cos u), u = atan(t / sqrt 3),
    // which is 0.01540 at t = 5; four degrees would give 0.0075.
    DiscPosList list;
    add_discs(list, 1, {{1, 10, 5, 0}, {2, 11, 6, 1}, {3, 12, 5, 2}, {4, 10, 6, 3}, {5, 11, 5, 5}});
    const std::vector<std::string> got = split_lines(StatisticsReport(list, "f.bin", U'.'));
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[1], "P1,x,,,,5,11,0.4,0.8,,10,11,12,10,11");
    EXPECT_EQ(got[4], R"(,"1st diff angle",,0.015,5.000,4,1.25,0.25,0.50,,,1.00,1.00,1.00,2.00)");
}

TEST(StatisticsReport, OverallBlockNeedsMoreThanFiveAcceptedDifferences) {
    DiscPosList six;
    add_discs(six, 2, std::vector<Disc>(kSevenDiscs.begin(), kSevenDiscs.begin() + 6));
    const std::vector<std::string> got = split_lines(StatisticsReport(six, "f.bin", U'.'));
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].substr(0, 10), ",,,p-value");
    EXPECT_EQ(got[1].substr(0, 12), "P2,x,,,,6,10");

    // Two positions of four differences each pool to eight, in position order:
    // 0.19, 0.07, -0.03, 0.14 from P4 and 0.09, -0.14, 0.19, 0.07 from P9. Mean 0.0725,
    // SD 0.1122, t = sqrt(8) x 0.0725 / 0.1122 = 1.827, just below the 90 % two-sided
    // critical value 1.895 for seven degrees of freedom: p = 0.11.
    DiscPosList two;
    add_discs(two, 9, std::vector<Disc>(kSevenDiscs.begin(), kSevenDiscs.begin() + 5));
    add_discs(two, 4, std::vector<Disc>(kSevenDiscs.begin() + 2, kSevenDiscs.end()));
    const std::vector<std::string> pooled = split_lines(StatisticsReport(two, "/x/y z.bin", U'.'));
    ASSERT_EQ(pooled.size(), 5u + 12u);
    EXPECT_EQ(pooled[0], "BIN file: /x/y z.bin");
    EXPECT_EQ(pooled[3].substr(0, 16), ",,,0.110,1.800,8");
    EXPECT_EQ(pooled[6].substr(0, 3), "P4,");
    EXPECT_EQ(pooled[12].substr(0, 3), "P9,");
}

TEST(StatisticsReport, GrubbsOutlierOnlyWhenStrictlyAboveTheCriticalValue) {
    const std::vector<Disc> five(kSevenDiscs.begin(), kSevenDiscs.begin() + 5);
    // Deviations 1749, -685, -547, -398, -119 from the mean 10000: their SD is
    // exactly 1000, so G is exactly 1.749, the critical value for five discs.
    const std::vector<double> at_critical = {11749, 9315, 9453, 9602, 9881};
    // Four equal values and one apart: G = 0.8 / sqrt(0.2) = 1.789.
    const std::vector<double> above = {0, 0, 0, 0, 5};
    const struct {
        std::vector<Disc> discs;
        bool swap_axes;
        const char* title;
    } cases[] = {
        {with_x(five, at_critical), false, "P5"},
        {with_x(five, at_critical), true, "P5"},
        {with_x(five, above), false, "[P5]"},
        {with_x(five, above), true, "[P5]"},
    };
    for (const auto& c : cases) {
        std::vector<Disc> discs = c.discs;
        if (c.swap_axes)
            for (Disc& d : discs)
                std::swap(d.x, d.y);
        DiscPosList list;
        add_discs(list, 5, discs);
        const std::vector<std::string> got = split_lines(StatisticsReport(list, "f.bin", U'.'));
        ASSERT_EQ(got.size(), 6u);
        EXPECT_EQ(got[1].substr(0, got[1].find(',')), c.title) << c.swap_axes;
    }
}

TEST(StatisticsReport, OutlierPositionKeepsItsStatisticsButNotItsDifferences) {
    DiscPosList list;
    add_discs(list, 1,
              with_x(kSevenDiscs, {0, 0, 0, 0, 0, 0, 70}));  // mean 10, SD 26.46, G = 2.27 > 2.097
    add_discs(list, 2, {{1, 5, 5, 0.5}});
    add_discs(list, 3, kSevenDiscs);
    const std::vector<std::string> got = split_lines(StatisticsReport(list, "f.bin", U'.'));
    ASSERT_EQ(got.size(), 5u + 3u * 6u);
    EXPECT_EQ(got[3], ",,,0.330,1.100,6,0.053,0.049,0.120");  // position 3 alone
    EXPECT_EQ(got[6], "[P1],x,,,,7,10,10.0,26.5,,0,0,0,0,0,0,70");
    EXPECT_EQ(got[9].substr(0, 40), R"(,"1st diff angle",,0.326,1.088,6,0.05,0.)");
    EXPECT_EQ(got[12].substr(0, 5), "P2,x,");
    EXPECT_EQ(got[18].substr(0, 5), "P3,x,");
}

TEST(StatisticsReport, ZeroSpreadLeavesTheTestsEmpty) {
    // x all on their mean, y varied; angles step by exactly 0.5, so every difference
    // equals their mean. The position is no outlier, its differences are accepted,
    // and both t-tests have nothing to divide by.
    std::vector<Disc> discs;
    for (std::int32_t k = 0; k < 7; ++k)
        discs.push_back({k + 1, 300.0, 10.0 + k % 2, 0.5 * k});
    DiscPosList list;
    add_discs(list, 6, discs);
    EXPECT_EQ(
        split_lines(StatisticsReport(list, "f.bin", U',')),
        (std::vector<std::string>{
            "BIN file: f.bin",
            ",,,Statistics for first diff angle for all valid disc positions:",
            ",,,p-value,t-stat,N,Mean,SE,SD",
            R"(,,,,,6,"0,500","0,000","0,000")",
            "",
            R"(,,,p-value,t-stat,N,Mean,SE,SD,,"R1 S1","R2 S1","R3 S1","R4 S1","R5 S1","R6 S1","R7 S1")",
            "P6,x,,,,7,300,0.0,0.0,,300,300,300,300,300,300,300",
            ",y,,,,7,10,0.2,0.5,,10,11,10,11,10,11,10",
            ",angle,,,,7,1.50,0.41,1.08,,0.00,0.50,1.00,1.50,2.00,2.50,3.00",
            R"(,"1st diff angle",,,,6,0.50,0.00,0.00,,,0.50,0.50,0.50,0.50,0.50,0.50)",
            "",
        }));

    // Angles that never change: differences all 0, the mean 0 as well.
    DiscPosList still;
    add_discs(still, 6, with_x(kSevenDiscs, {1, 2, 3, 4, 5, 6, 7}));
    for (TDiscPos& d : still)
        d.a = -12.25;
    const std::vector<std::string> got = split_lines(StatisticsReport(still, "f.bin", U'.'));
    ASSERT_EQ(got.size(), 5u + 6u);
    EXPECT_EQ(got[3], ",,,,,6,0.000,0.000,0.000");
    EXPECT_EQ(got[9], R"(,"1st diff angle",,,,6,0.00,0.00,0.00,,,0.00,0.00,0.00,0.00,0.00,0.00)");
}

TEST(StatisticsReport, HugeValuesFailWithTheSystemsError) {
    DiscPosList list;
    add_discs(list, 1, with_x(kSevenDiscs, {1e308, 1e308, 1e308, 1e308, 1e308, 1e308, 1e308}));
    EXPECT_EQ(test::error_of([&] { StatisticsReport(list, "f.bin", U'.'); }),
              "Floating point overflow");
}

}  // namespace
}  // namespace kalvenor
