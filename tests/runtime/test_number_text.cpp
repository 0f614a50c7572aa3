// The number module, in every build: fixed expected texts for the cases where
// rounding is hard (ties, subnormals, the ends of the range, long digit strings),
// and many random doubles written and read back, each text also compared with
// the C library's printf. The same expected texts in the native and the
// WebAssembly build show that both write and read the same bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/bit_cast.hpp"
#include "runtime/number_text.hpp"

namespace kalvenor {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bits(double v) {
    return bit_cast<std::uint64_t>(v);
}

// printf of this build's C library in the C locale, for comparison.
std::string printf_text(const char* format, int precision, double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, precision, value);
    return buf;
}

// The digits of a number's text before its exponent, leading zeros left out.
int significant_digits(const std::string& text) {
    int count = 0;
    for (const char c : text.substr(0, text.find('e'))) {
        if (c >= '1' && c <= '9') {
            ++count;
        } else if (c == '0' && count > 0) {
            ++count;
        }
    }
    return count;
}

struct Written {
    double value;
    int precision;
    const char* text;
};

TEST(NumberText, ShortestTextReadsBackExactly) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.3333333333333333"},
        {1e15, "1000000000000000"},
        {1e16, "1e+16"},
        {1e-4, "0.0001"},
        {1e-5, "1e-05"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        {kMax, "1.7976931348623157e+308"},
        {kMinNormal, "2.2250738585072014e-308"},
        {kMinSubnormal, "5e-324"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(shortest_text(value), text);
        if (std::isfinite(value)) {
            const auto back = parse_decimal(text);
            ASSERT_TRUE(back.has_value()) << text;
            EXPECT_EQ(bits(*back), bits(value)) << text;
        }
    }
    EXPECT_EQ(shortest_text(std::nan("")), "nan");
}

TEST(NumberText, ShortestTextOfFloatUsesFloatDigits) {
    EXPECT_EQ(shortest_text(0.1f), "0.1");
    EXPECT_EQ(shortest_text(-1.5f), "-1.5");
    EXPECT_EQ(shortest_text(16777216.0f), "16777216");
    EXPECT_EQ(shortest_text(std::numeric_limits<float>::max()), "3.4028235e+38");
    EXPECT_EQ(shortest_text(std::numeric_limits<float>::denorm_min()), "1e-45");
    // The same value widened needs all of a double's digits.
    EXPECT_EQ(shortest_text(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(NumberText, GeneralTextIsPrintfG) {
    const Written cases[] = {
        {0.1, 17, "0.10000000000000001"},
        {1.0 / 3, 17, "0.33333333333333331"},
        {-0.0, 17, "-0"},
        {1e16, 17, "10000000000000000"},
        {1e17, 17, "1e+17"},
        {1e22, 17, "1e+22"},
        {123456789012345678.0, 17, "1.2345678901234568e+17"},
        {kMax, 17, "1.7976931348623157e+308"},
        {kMinNormal, 17, "2.2250738585072014e-308"},
        {kMinSubnormal, 17, "4.9406564584124654e-324"},
        {0.0001, 6, "0.0001"},
        {0.00001, 6, "1e-05"},
        {1234.5, 3, "1.23e+03"},
        {2.5, 0, "2"},  // no digits asked counts as one; the tie goes to even
        {100.0, 15, "100"},
        {kInf, 17, "inf"},
        {-kInf, 17, "-inf"},
    };
    for (const Written& c : cases) {
        EXPECT_EQ(general_text(c.value, c.precision), c.text) << c.text;
        EXPECT_EQ(printf_text("%.*g", c.precision, c.value), c.text);
    }
}

TEST(NumberText, FixedTextRoundsTheExactBinaryValue) {
    const Written cases[] = {
        {0.125, 2, "0.12"},  // an exact tie: to even
        {0.375, 2, "0.38"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {1.005, 2, "1.00"},    // lies just below 1.005
        {0.0005, 3, "0.001"},  // lies just above 0.0005
        {123.456, 1, "123.5"},
        {-0.0, 3, "-0.000"},
        {-0.0004, 3, "-0.000"},
        {0.1, 20, "0.10000000000000000555"},
        {1e22, 0, "10000000000000000000000"},
        {kMinSubnormal, 3, "0.000"},
    };
    for (const Written& c : cases) {
        EXPECT_EQ(fixed_text(c.value, c.precision), c.text) << c.text;
        EXPECT_EQ(printf_text("%.*f", c.precision, c.value), c.text);
    }
    const std::string largest = fixed_text(kMax, 0);
    EXPECT_EQ(largest.size(), 309u);
    EXPECT_EQ(largest.substr(0, 20), "17976931348623157081");
    EXPECT_EQ(largest.substr(292), "04026184124858368");
}

TEST(NumberText, ScientificTextIsPrintfE) {
    const Written cases[] = {
        {0.00125, 3, "1.250e-03"},
        {0.0, 3, "0.000e+00"},
        {-0.0, 3, "-0.000e+00"},
        {1e100, 0, "1e+100"},
        {9.5, 0, "1e+01"},  // ties to even, carrying into the exponent
        {8.5, 0, "8e+00"},
        {123456.0, 2, "1.23e+05"},
        {-1.5e-7, 4, "-1.5000e-07"},
        {kMax, 16, "1.7976931348623157e+308"},
        {kMinSubnormal, 17, "4.94065645841246544e-324"},
        {1.0 / 3, 17, "3.33333333333333315e-01"},
    };
    for (const Written& c : cases) {
        EXPECT_EQ(scientific_text(c.value, c.precision), c.text) << c.text;
        EXPECT_EQ(printf_text("%.*e", c.precision, c.value), c.text);
    }
}

TEST(NumberText, ParseDecimalRoundsToNearest) {
    const std::vector<std::pair<const char*, double>> cases = {
        {"0", 0.0},
        {"1", 1.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-2.5e-3", -0.0025},
        {"1E+3", 1000.0},
        {"1e3", 1000.0},
        {"000123.4500", 123.45},
        {"0.1", 0.1},
        // 2^53 + 1 and 2^53 + 3 lie halfway: to the even neighbour.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740995", 9007199254740996.0},
        // A digit far behind the tie decides it.
        {"9007199254740993.00000000000000000000000000000000000001", 9007199254740994.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"0.0000000001e10", 1.0},
        {"1.7976931348623157e308", kMax},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},  // subnormal, once a hard case
        {"4.9406564584124654e-324", kMinSubnormal},
        {"2.4703282292062328e-324", kMinSubnormal},  // just above half the smallest
        {"2.4703282292062327e-324", 0.0},            // just below it
        {"1e-400", 0.0},
        {"1e309", kInf},
        {"-1e309", -kInf},
        {"1.7976931348623159e308", kInf},  // beyond the largest double's rounding range
        {"1e99999999999999999999", kInf},
        {"1e-99999999999999999999", 0.0},
    };
    for (const auto& [text, value] : cases) {
        const auto read = parse_decimal(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(bits(*read), bits(value)) << text;
    }
    // Negative zero, also from underflow, keeps its sign.
    for (const char* text : {"-0", "-0.0e5", "-1e-400"}) {
        const auto read = parse_decimal(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(bits(*read), bits(-0.0)) << text;
    }
}

TEST(NumberText, ParseDecimalRefusesAnythingElse) {
    for (const char* text : {"",     "-",   ".",    "-.",    "+1",       " 1",  "1 ",
                             "1e",   "1e+", "e5",   "1.2.3", "--1",      "1,5", "1e5.5",
                             "0x10", "inf", "-inf", "nan",   "infinity", "1d5", "\xD9\xA1"}) {
        EXPECT_FALSE(parse_decimal(text).has_value()) << text;
    }
}

// Random bit patterns cover every exponent, subnormals included, with the same
// values in every build (the engine's output is fixed by the standard).
TEST(NumberText, RandomDoublesRoundTripAndMatchPrintf) {
    std::mt19937_64 engine(20240115);
    for (int i = 0; i < 20000; ++i) {
        const double value = bit_cast<double>(engine());
        if (!std::isfinite(value)) continue;

        const std::string general = general_text(value, 17);
        ASSERT_EQ(general, printf_text("%.*g", 17, value));
        auto back = parse_decimal(general);
        ASSERT_TRUE(back.has_value()) << general;
        ASSERT_EQ(bits(*back), bits(value)) << general;

        const std::string shortest = shortest_text(value);
        ASSERT_LE(significant_digits(shortest), 17) << shortest;
        back = parse_decimal(shortest);
        ASSERT_TRUE(back.has_value()) << shortest;
        ASSERT_EQ(bits(*back), bits(value)) << shortest;

        const int digits = static_cast<int>(engine() % 25);
        ASSERT_EQ(scientific_text(value, digits), printf_text("%.*e", digits, value));
        // Fixed texts of values near the report's range, where the decimals matter.
        int exponent = 0;
        const double scaled = std::ldexp(std::frexp(value, &exponent), i % 40 - 20);
        ASSERT_EQ(fixed_text(scaled, i % 19), printf_text("%.*f", i % 19, scaled));
    }
}

}  // namespace
}  // namespace kalvenor
