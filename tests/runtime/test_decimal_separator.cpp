/*
 * Checks which strings may serve as a decimal separator: an empty refusal means the string is
 * accepted, and the other rows give the reason it is turned down.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/decimal_separator.hpp"

namespace kalvenor {
namespace {

TEST(DecimalSeparator, OneCharacterThatAValueCannotOtherwiseHold) {
    const std::string wrong_kind =
        "must not be a blank, control character, digit, sign or exponent letter";
    // Length counts characters, not bytes: the two-byte UTF-8 middle dot passes, while \xD9 alone,
    // the first byte of a two-byte sequence, is refused.
    const struct {
        const char* text;
        std::string refusal;
    } cases[] = {
        {".", ""},
        {",", ""},
        {"\xC2\xB7", ""},  // middle dot
        {"\xD9\xAB", ""},  // Arabic decimal separator
        {"", "must be a single character"},
        {"..", "must be a single character"},
        {"\xD9", "must be a single character"},
        {" ", wrong_kind},
        {"\t", wrong_kind},
        {"\x7F", wrong_kind},
        {"0", wrong_kind},
        {"9", wrong_kind},
        {"+", wrong_kind},
        {"-", wrong_kind},
        {"e", wrong_kind},
        {"E", wrong_kind},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimal_separator_refusal(c.text), c.refusal) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kalvenor
