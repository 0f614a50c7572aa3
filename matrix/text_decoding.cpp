/*
 * Chooses a decoder from the leading bytes and builds a new UTF-8 string that owns its text. One
 * sequence checker serves both the strict test, where a single bad sequence turns the whole
 * unmarked text over to Latin-1, and the repair, which carries on after the damage. The NUL cut is
 * made on bytes before the UTF-8 and Latin-1 decoders run, but on whole code units inside the
 * UTF-16 one, where a zero byte is half of many ordinary characters.
 */
#include "matrix/text_decoding.hpp"

#include <cstddef>
#include <cstdint>

#include "runtime/utf8.hpp"

namespace kalvenor {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

// Plain char may be signed; without the cast a byte such as 0xE9 could turn negative and fail
// every range test below.
std::uint8_t byte_at(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// In UTF-8 and Latin-1 a zero byte is always the character U+0000.
std::string_view up_to_nul(std::string_view s) {
    // With no NUL, find gives npos and substr keeps the whole view.
    return s.substr(0, s.find('\0'));
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when none starts there;
// `consumed` is then the length of its longest well-formed start (at least 1), the
// part that one U+FFFD replaces.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i, std::size_t& consumed) {
    const std::uint8_t lead = byte_at(s, i);
    consumed = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;   // the second byte's range; narrower where a wider
    std::uint8_t high = 0xBF;  // range would allow overlong forms, surrogates or > U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // For E2 82 41, 82 fits and sets `consumed` to 2, then 41 does not and 0 is returned: one
    // U+FFFD replaces E2 82, and 41 is read afresh as "A".
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) return 0;
        const std::uint8_t b = byte_at(s, i + k);
        const bool fits = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!fits) return 0;
        consumed = k + 1;
    }
    return length;
}

bool is_well_formed_utf8(std::string_view s) {
    std::size_t consumed = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_sequence_length(s, i, consumed);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string repair_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t consumed = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_sequence_length(s, i, consumed);
        if (n == 0) {
            out += encode_utf8(kReplacement);
            // `consumed` is at least 1, so the loop moves on even at a byte that can start
            // nothing.
            i += consumed;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string latin1_to_utf8(std::string_view s) {
    std::string out;
    // A Latin-1 byte takes at most two bytes in UTF-8.
    out.reserve(s.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        out += encode_utf8(byte_at(s, i));
    return out;
}

std::string utf16_to_utf8(std::string_view s, bool big_endian) {
    const auto unit_at = [&](std::size_t i) -> char32_t {
        const std::uint8_t a = byte_at(s, i);
        const std::uint8_t b = byte_at(s, i + 1);
        return big_endian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
    };
    const auto is_high = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto is_low = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };

    std::string out;
    out.reserve(s.size());
    const std::size_t units = s.size() / 2;
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t u = unit_at(2 * k);
        if (u == 0) return out;
        // The bound on k + 1 keeps the look-ahead inside the text; a high surrogate in the last
        // unit falls through to U+FFFD.
        if (is_high(u) && k + 1 < units && is_low(unit_at(2 * k + 2))) {
            const char32_t low = unit_at(2 * k + 2);
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out += encode_utf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            ++k;
        } else if (is_high(u) || is_low(u)) {
            out += encode_utf8(kReplacement);
        } else {
            out += encode_utf8(u);
        }
    }
    if (s.size() % 2 != 0) out += encode_utf8(kReplacement);
    return out;
}

}  // namespace

std::string decode_matrix_text(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) return repair_utf8(up_to_nul(bytes.substr(kUtf8Mark.size())));
    if (bytes.starts_with(kUtf16LeMark)) return utf16_to_utf8(bytes.substr(2), false);
    if (bytes.starts_with(kUtf16BeMark)) return utf16_to_utf8(bytes.substr(2), true);
    const std::string_view text = up_to_nul(bytes);
    if (is_well_formed_utf8(text)) return std::string(text);
    return latin1_to_utf8(text);
}

}  // namespace kalvenor
