/*
 * Checks that encoding and decoding one character are inverses, and that malformed input yields no
 * value.
 */
#include <gtest/gtest.h>

#include "runtime/utf8.hpp"

namespace kalvenor {
namespace {

TEST(Utf8, RoundTripsEveryLength) {
    for (char32_t c : {U'.', U',', U'\u00B7', U'\u066B', U'\U0001F600'}) {
        EXPECT_EQ(decode_single_utf8(encode_utf8(c)), c);
    }
    EXPECT_EQ(encode_utf8(U'\u066B'), "\xD9\xAB");
}

TEST(Utf8, RefusesAnythingButOneWellFormedCharacter) {
    // In order: empty, two characters, overlong full stop, cut-off sequence, surrogate, beyond
    // U+10FFFF, lone continuation byte.
    for (const char* s :
         {"", "..", "\xC0\xAE", "\xD9", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) {
        EXPECT_FALSE(decode_single_utf8(s).has_value()) << s;
    }
}

}  // namespace
}  // namespace kalvenor
