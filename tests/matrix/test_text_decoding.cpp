/*
 * Checks, from tables of cases, how the raw bytes of a matrix text become UTF-8 and how such text
 * is cut into lines. A byte order mark picks the encoding; without one, well-formed UTF-8 is kept
 * and other bytes are read as Latin-1. The two functions are tested apart, so decoded text is
 * expected with its line breaks unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix/line_splitting.hpp"
#include "matrix/text_decoding.hpp"

namespace kalvenor {
namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* what;
    // Rows with an embedded NUL need the s suffix: a plain literal converts through const char*
    // and would stop at the first NUL.
    std::string bytes;
    std::string text;  // UTF-8
};

TEST(DecodeMatrixText, MarksEncodingsAndRepairs) {
    // One mark stands for a whole cut-off sequence: E2 82 before z gives a single U+FFFD, not two.
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<DecodeCase> cases = {
        {"no mark, ASCII", "a,1.5\r\n", "a,1.5\r\n"},
        {"no mark, well-formed UTF-8 kept", "\xC2\xB5g", "\xC2\xB5g"},
        {"no mark, not UTF-8: Latin-1", "\xB5g\xE9", "\xC2\xB5g\xC3\xA9"},
        {"no mark, overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"no mark, encoded surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"no mark, NUL ends the text", "ab\0\xFF"s, "ab"},
        {"UTF-8 mark dropped", "\xEF\xBB\xBFx,1", "x,1"},
        {"UTF-8 mark, broken sequences become U+FFFD",
         "\xEF\xBB\xBF"
         "a\xE2\x82z\xFF",
         "a" + fffd + "z" + fffd},
        {"UTF-8 mark, sequence cut by the end", "\xEF\xBB\xBF\xF0\x9F\x98", fffd},
        {"UTF-8 mark, NUL ends the text", "\xEF\xBB\xBFok\0rest"s, "ok"},
        {"UTF-16 LE",
         "\xFF\xFE"
         "a\0\xB5\0\x0D\0\x0A\0"s,
         "a\xC2\xB5\r\n"},
        {"UTF-16 BE", "\xFE\xFF\0a\x20\xAC"s, "a\xE2\x82\xAC"},
        {"UTF-16 LE surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"UTF-16 lone high surrogate at the end",
         "\xFF\xFE"
         "a\0\x3D\xD8"s,
         "a" + fffd},
        {"UTF-16 lone low surrogate", "\xFE\xFF\xDE\x00\0b"s, fffd + "b"},
        {"UTF-16 high surrogate before a plain unit", "\xFE\xFF\xD8\x3D\0b"s, fffd + "b"},
        {"UTF-16 odd final byte",
         "\xFF\xFE"
         "a\0b"s,
         "a" + fffd},
        {"UTF-16 NUL unit ends the text",
         "\xFF\xFE"
         "a\0\0\0b\0"s,
         "a"},
        {"UTF-16 mark only", "\xFF\xFE", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_matrix_text(c.bytes), c.text) << c.what;
}

// The expected views point into string literals, which outlive the table.
struct SplitCase {
    std::string text;
    std::vector<std::string_view> lines;
};

TEST(SplitLines, LineEndsFinalBreakAndEmptyLines) {
    const std::vector<SplitCase> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
    };
    // The limit of 200 exceeds every row's line count, so only the breaks decide: in "a\r\r\nb"
    // the first \r ends "a" and the \r\n ends an empty line.
    for (const auto& c : cases)
        EXPECT_EQ(split_lines(c.text, 200), c.lines) << c.text;
}

TEST(SplitLines, StopsAtTheLinesAsked) {
    EXPECT_EQ(split_lines("a\nb\nc\nd", 2), (std::vector<std::string_view>{"a", "b"}));
}

}  // namespace
}  // namespace kalvenor
