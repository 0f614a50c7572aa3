#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/run_error.hpp"
#include "stats/disc_pos.hpp"
#include "stats/statistics_report.hpp"

namespace kalvenor {
namespace {

struct Disc {
    std::int32_t run;
    double x, y, a;
};

// Appends discs of set 1 at `position`.
void add_discs(DiscPosList& list, std::int32_t position, const std::vector<Disc>& discs) {
    for (const Disc& d : discs)
        list.push_back(
            TDiscPos{.pos = position, .run = d.run, .zet = 1, .x = d.x, .y = d.y, .a = d.a});
}

std::string lines(const std::vector<std::string>& text_lines) {
    std::string text;
    for (const std::string& line : text_lines)
        text += line + "\r\n";
    return text;
}

const std::vector<Disc> kSevenDiscs = {
    {1, 1012.4, 987.6, 0.52}, {2, 1013.1, 986.9, 0.61}, {3, 1011.8, 987.2, 0.47},
    {4, 1012.6, 988.1, 0.66}, {5, 1012.2, 987.4, 0.73}, {6, 1011.9, 986.8, 0.70},
    {7, 1012.7, 987.9, 0.84},
};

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
    const struct {
        char32_t separator;
        const char* values;
    } cases[] = {
        {U'.', ",,,0.330,1.100,6,0.053,0.049,0.120"},
        {U',', ",,,0,330,1,100,6,0,053,0,049,0,120"},
    };
    for (const auto& c : cases) {
        DiscPosList list;
        add_discs(list, 2, kSevenDiscs);
        std::vector<std::string> expected = {
            "BIN file: C:\\data\\sample.bin",
            ",,,Statistics for first diff angle for all valid disc positions:",
            ",,,p-value,t-stat,N,Mean,SE,SD",
            c.values,
            "",
        };
        expected.insert(expected.end(), position_block.begin(), position_block.end());
        EXPECT_EQ(StatisticsReport(list, "C:\\data\\sample.bin", c.separator), lines(expected));
        EXPECT_TRUE(list.empty());
    }
}

}  // namespace
}  // namespace kalvenor
