#include "runtime/number_text.hpp"

// Both libraries are used header-only, so every build compiles the same digit code
// with its own compiler: no build depends on what its C++ library offers for
// floating-point text, and none links a library the other lacks.
#define FMT_HEADER_ONLY
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace kalvenor {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` is exactly: '-'? digits ('.' digits)? with a digit somewhere, then
// an optional exponent. fast_float reads more than this ("inf", "nan"), so the
// grammar is checked here first.
bool is_decimal_number(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-') ++i;
    std::size_t digits = 0;
    for (; i < n && is_digit(text[i]); ++i)
        ++digits;
    if (i < n && text[i] == '.') {
        for (++i; i < n && is_digit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == n || !is_digit(text[i])) return false;
        while (i < n && is_digit(text[i]))
            ++i;
    }
    return i == n;
}

}  // namespace

std::string shortest_text(double value) {
    return fmt::format("{}", value);
}

std::string shortest_text(float value) {
    return fmt::format("{}", value);
}

std::string general_text(double value, int digits) {
    return fmt::format("{:.{}g}", value, digits);
}

std::string fixed_text(double value, int decimals) {
    return fmt::format("{:.{}f}", value, decimals);
}

std::string scientific_text(double value, int digits) {
    return fmt::format("{:.{}e}", value, digits);
}

std::optional<double> parse_decimal(std::string_view text) {
    if (!is_decimal_number(text)) return std::nullopt;
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto result =
        fast_float::from_chars(text.data(), end, value, fast_float::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

}  // namespace kalvenor
