#include "runtime/decimal_separator.hpp"

#include <optional>

#include "runtime/utf8.hpp"

namespace kalvenor {

std::string decimal_separator_refusal(std::string_view text) {
    const std::optional<char32_t> c = decode_single_utf8(text);
    if (!c) return "must be a single character";
    // Characters the value grammar already gives a meaning would make every value
    // ambiguous.
    if (*c <= U' ' || *c == 0x7F || (*c >= U'0' && *c <= U'9') || *c == U'+' || *c == U'-' ||
        *c == U'e' || *c == U'E') {
        return "must not be a blank, control character, digit, sign or exponent letter";
    }
    return "";
}

}  // namespace kalvenor
