/*
 * Checks that visible_text replaces each control byte, DEL included, with one question mark and
 * keeps other bytes, so the length stays the same.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/visible_text.hpp"

namespace kalvenor {
namespace {

// The explicit length 8 keeps the NUL and what follows it inside the string.
TEST(VisibleText, ControlCharactersBecomeTheStandIn) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"/data/run 1.bin", "/data/run 1.bin"},
        {"c\n=1+2,cmd.bin", "c?=1+2,cmd.bin"},
        {"a\r\nb\tc", "a??b?c"},
        {std::string("nul\0here", 8), "nul?here"},
        {"\x1b[2Jesc\x7f", "?[2Jesc?"},
        {"\x01\x1f", "??"},
        // UTF-8 characters keep their bytes, which are all 128 or above.
        {"Gr\xC3\xA4"
         "ber \xE2\x80\xA8.bin",
         "Gr\xC3\xA4"
         "ber \xE2\x80\xA8.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visible_text(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace kalvenor
