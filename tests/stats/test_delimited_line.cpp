/*
 * Checks how JoinDelimited builds one comma-separated line: which items get quotes, and that no
 * line end is added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/delimited_line.hpp"

namespace kalvenor {
namespace {

// An item is quoted if it holds a comma, a quote or any character up to the blank (0x20). Inner
// quotes double, so a lone quote becomes four. Empty items stay bare: three give two commas.
TEST(JoinDelimited, QuotesOnlyBlanksControlsQuotesAndCommas) {
    const struct {
        std::vector<std::string> items;
        std::string line;
    } cases[] = {
        {{"P7", "x", "", "1012"}, "P7,x,,1012"},
        {{"", "", ""}, ",,"},
        {{"R1 S1"}, "\"R1 S1\""},
        {{" lead", "trail "}, "\" lead\",\"trail \""},  // never trimmed
        {{"a,b", "1,5"}, "\"a,b\",\"1,5\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"\""}, "\"\"\"\""},
        {{std::string("a\0b", 3), "tab\there", "\x1f", "\r\n"},
         std::string("\"a\0b\"", 5) + ",\"tab\there\",\"\x1f\",\"\r\n\""},
        // Above the blank nothing calls for quotes: DEL, Latin-1 and beyond 255.
        {{"\x7f", "caf\u00e9", "\u2013", "\U0001F600", "a;b|c'd"},
         "\x7f,caf\u00e9,\u2013,\U0001F600,a;b|c'd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinDelimited(c.items), c.line);
    EXPECT_EQ(JoinDelimited({}), "");
}

}  // namespace
}  // namespace kalvenor
