#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "stats/number_forms.hpp"

namespace kalvenor {
namespace {

TEST(NumberForms, IntegerAndNearestInteger) {
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(-17), "-17");
    EXPECT_EQ(FormatInteger(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");

    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2"},         {3.5, "4"},
        {-2.5, "-2"},       {-3.5, "-4"},
        {-0.4, "0"},        {-0.5, "0"},
        {1012.386, "1012"}, {987.6, "988"},
        {2.4999999, "2"},   {1e20, "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNearestInteger(c.value), c.text) << c.value;
}

TEST(NumberForms, FixedRoundsTheDecimalDigitsHalvesAwayFromZero) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.125, 2, "0.13"},  // exactly representable: a true half goes up
        {-0.125, 2, "-0.13"},
        {-0.004, 2, "-0.00"},  // the sign stays although no digit shows it
        {-0.0, 2, "0.00"},     // a negative zero is no negative value
        {0.0, 3, "0.000"},
        {1.0, 3, "1.000"},
        {0.7, 2, "0.70"},
        {0.09, 2, "0.09"},
        // 0.61 - 0.52 is 0.08999999999999997 in binary; 18 digits still round it to 0.09.
        {0.61 - 0.52, 2, "0.09"},
        // 2.675 is 2.674999999999999822... in binary; its 18 digits 2.67499999999999982
        // are below the half, so it goes down. 1.005 likewise.
        {2.675, 2, "2.67"},
        {1.005, 2, "1.00"},
        {0.0625, 3, "0.063"},
        {-0.0625, 3, "-0.063"},
        {0.46, 1, "0.5"},
        {0.45, 1, "0.5"},
        {9.996, 2, "10.00"},  // the carry reaches a new leading digit
        {-99.95, 1, "-100.0"},
        {1e-300, 3, "0.000"},
        {-5e-324, 1, "-0.0"},
        {123456.789, 1, "123456.8"},
        {1e20, 1, "100000000000000000000.0"},
        // The 18-digit step rounds halves to even: 300000000000000.0625 ends in its
        // 19th digit, 5, and becomes ...062, which then stays .062 at three decimals
        // (rounding the binary value straight to three decimals would give .063).
        {300000000000000.0625, 3, "300000000000000.062"},
        {300000000000000.1875, 3, "300000000000000.188"},
        {-300000000000000.0625, 3, "-300000000000000.062"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " d=" << c.decimals;

    const std::string huge = FormatFixed(std::numeric_limits<double>::max(), 2);
    EXPECT_EQ(huge.substr(0, 19), "1797693134862315710");
    EXPECT_EQ(huge.size(), 309u + 3u);
    EXPECT_EQ(huge.substr(huge.size() - 4), "0.00");
}

TEST(NumberForms, OverallKeepsTwoSignificantDigitsAndThreeDecimals) {
    const struct {
        double value;
        const char* point;  // with "." as the decimal separator
        const char* comma;  // with ","
    } cases[] = {
        // The examples of the report's description.
        {0.3264, "0.330", "0,330"},
        {1.0877, "1.100", "1,100"},
        {12.3, "12.000", "12,000"},
        {0.0006, "0.001", "0,001"},
        {123.4, "1.2E002", "1,2E002"},
        {99.7, "1E002", "1E002"},
        // Nothing remains: no sign, and the locale's separator like every other value.
        {-0.0003, "0.000", "0,000"},
        {0.0004999, "0.000", "0,000"},
        {0.0, "0.000", "0,000"},
        // Halves go away from zero on the 18 digits, not on the binary value.
        {0.0005, "0.001", "0,001"},
        {0.0625, "0.063", "0,063"},
        {-0.0625, "-0.063", "-0,063"},
        {0.0535, "0.053", "0,053"},  // 0.053499999999999999 in binary
        {0.12005, "0.120", "0,120"},
        // Carries that reach 100 switch to the scientific form.
        {9.96, "10.000", "10,000"},
        {99.4, "99.000", "99,000"},
        {99.5, "1E002", "1E002"},
        {104.9, "1E002", "1E002"},
        {105, "1.1E002", "1,1E002"},
        {-123.4, "-1.2E002", "-1,2E002"},
        {999.5, "1E003", "1E003"},
        {98765.4, "9.9E004", "9,9E004"},
        {-2.5e10, "-2.5E010", "-2,5E010"},
        {1e300, "1E300", "1E300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatOverall(c.value, U'.'), c.point) << c.value;
        EXPECT_EQ(FormatOverall(c.value, U','), c.comma) << c.value;
    }
    // The separator is a character, not a byte.
    EXPECT_EQ(FormatOverall(1.0877, U'\u066B'), "1\u066B100");
}

}  // namespace
}  // namespace kalvenor
