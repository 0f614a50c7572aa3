/*
 * Checks the parser that turns a matrix value's text into a double. Accepted text must give the
 * correctly rounded value, and numbers too small for a double become a zero that keeps its sign.
 * Text that breaks the syntax or passes the exponent limit is refused with a message quoting it,
 * while a well-formed number too large for a double gives the overflow message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "matrix/value_parsing.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {
namespace {

struct Good {
    std::string text;
    char32_t separator;
    double value;
};

TEST(ParseMatrixValue, ReadsTheNearestDouble) {
    // About 4.94e-324, so the boundary for rounding to zero is near 2.47e-324: 3e-324 goes up to
    // this value and 2e-324 down to 0.
    const double min_subnormal = std::numeric_limits<double>::denorm_min();
    const std::vector<Good> cases = {
        {"1", U'.', 1.0},
        {"0.1", U'.', 0.1},
        {"  1.5  ", U'.', 1.5},
        {"-2.25", U'.', -2.25},
        {"+.5", U'.', 0.5},
        {"7.", U'.', 7.0},
        {"1e-3", U'.', 0.001},
        {" 2E+2 ", U'.', 200.0},
        {"-1.25e1", U'.', -12.5},
        {"3,75", U',', 3.75},
        {"1\u066b5", U'\u066b', 1.5},  // a separator outside ASCII
        // A full stop is read whatever the locale's separator.
        {"1.5", U',', 1.5},
        {" -0.25e1 ", U',', -2.5},
        {"1.5", U'\u066b', 1.5},
        {"000123.4500", U'.', 123.45},
        {"9007199254740993", U'.', 9007199254740992.0},  // halfway: to even
        {"1.7976931348623158e308", U'.', std::numeric_limits<double>::max()},
        {"2.2250738585072014e-308", U'.', std::numeric_limits<double>::min()},
        {"3e-324", U'.', min_subnormal},
        {"2e-324", U'.', 0.0},
        {"1e-400", U'.', 0.0},
        {"1e-4999", U'.', 0.0},
        {"0e4999", U'.', 0.0},
        {"0.00000000000000000000000000000000000000000000000001e50", U'.', 1.0},
        {"100000000000000000000000000000000000000000000000000e-50", U'.', 1.0},
    };
    // Compared without a tolerance, so a result one step off the nearest double fails.
    for (const auto& c : cases)
        EXPECT_EQ(parse_matrix_value(c.text, c.separator), c.value) << c.text;
}

TEST(ParseMatrixValue, UnderflowKeepsTheSign) {
    // The result is -0.0, which == treats as equal to 0.0, so the sign bit is read instead.
    EXPECT_TRUE(std::signbit(parse_matrix_value("-1e-400", U'.')));
    EXPECT_FALSE(std::signbit(parse_matrix_value("1e-400", U'.')));
}

TEST(ParseMatrixValue, ManyDigitsStillRoundCorrectly) {
    // 0.1 followed by 5000 zeros and a 1 lies just above 0.1 and still rounds to it;
    // 1 + 2^-53 (exactly halfway) with a far trailing digit rounds up.
    EXPECT_EQ(parse_matrix_value("0.1" + std::string(5000, '0') + "1", U'.'), 0.1);
    // The tie alone would go to the even neighbour, 1.0, and a parser that dropped the far digits
    // would return that.
    EXPECT_EQ(parse_matrix_value("1.00000000000000011102230246251565404236316680908203125" +
                                     std::string(3000, '0') + "1",
                                 U'.'),
              std::nextafter(1.0, 2.0));
}

TEST(ParseMatrixValue, RefusesWhatIsNotAValueQuotingItExactly) {
    // The exponent limit counts from the first significant digit: 0.1e-4999 is 1e-5000 and is
    // refused, while 1e-4999 is read as 0. Spaces may stand at the ends only, tabs not even there.
    const std::vector<std::pair<std::string, char32_t>> cases = {
        {"", U'.'},
        {"   ", U'.'},
        {"+", U'.'},
        {".", U'.'},
        {"-.", U'.'},
        {"1..5", U'.'},
        {"1.5.", U'.'},
        {"1e", U'.'},
        {"1e+", U'.'},
        {"e5", U'.'},
        {"1 5", U'.'},
        {"--1", U'.'},
        {"+-1", U'.'},
        {"1.5x", U'.'},
        {"\t1.5", U'.'},
        {"1.5\t", U'.'},
        {"0x10", U'.'},
        {"inf", U'.'},
        {"nan", U'.'},
        {"1e5.5", U'.'},
        {"'1'", U'.'},
        {"1,5", U'.'},
        {"1.5,5", U','},  // one separator at most, whichever it is
        {"1\u066b5.5", U'\u066b'},
        {"1\u00a05", U'.'},
        {" 1.5 e3", U'.'},
        {"\u00b5", U'.'},
        {"1e5000", U'.'},
        {"1e-5000", U'.'},
        {"0.1e-4999", U'.'},
        {"1" + std::string(5000, '0'), U'.'},  // 10^5000 written out
        {"1e99999999999999999999999999", U'.'},
        {"0e99999999999999999999999999", U'.'},
    };
    for (const auto& [text, separator] : cases) {
        try {
            parse_matrix_value(text, separator);
            // Reached only when nothing was thrown; the failure is non-fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()), msg::not_a_valid_float(text));
        }
    }
}

TEST(ParseMatrixValue, BeyondTheDoubleRangeIsAnOverflow) {
    // The boundary for rounding down to the largest double lies just above 1.7976931348623158e308,
    // so the same number ending in 9 overflows. 0.1e5000 equals 1e4999, which is within the
    // exponent limit, so it overflows instead of being refused as malformed.
    for (const std::string text :
         {"1e309", "-1e309", "1.7976931348623159e308", "1e4999", "99999e4995", "0.1e5000"}) {
        try {
            parse_matrix_value(text, U'.');
            ADD_FAILURE() << "accepted " << text;
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()), msg::kFloatOverflow) << text;
        }
    }
}

}  // namespace
}  // namespace kalvenor
