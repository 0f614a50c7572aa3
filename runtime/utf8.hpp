#pragma once
// Text is UTF-8 inside the program; these convert single characters.

#include <optional>
#include <string>
#include <string_view>

namespace kalvenor {

std::string encode_utf8(char32_t c);

// The character when `s` holds exactly one well-formed UTF-8 character.
std::optional<char32_t> decode_single_utf8(std::string_view s);

}  // namespace kalvenor
