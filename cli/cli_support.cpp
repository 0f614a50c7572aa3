#include "cli/cli_support.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace kalvenor::cli {

namespace {

// Decodes a string holding exactly one UTF-8 encoded character.
std::optional<char32_t> single_character(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = b0 < 0x80           ? 1
                      : (b0 >> 5) == 0x6  ? 2
                      : (b0 >> 4) == 0xE  ? 3
                      : (b0 >> 3) == 0x1E ? 4
                                          : 0;
    if (len == 0 || s.size() != len) return std::nullopt;
    char32_t c = len == 1 ? b0 : b0 & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMinForLength[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    return c;
}

const char* numeric_locale_name() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return v;
    }
    return "C";
}

}  // namespace

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

char32_t locale_decimal_separator() {
    locale_t loc = newlocale(LC_NUMERIC_MASK, numeric_locale_name(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return U'.';
    // The radix character comes in the locale's own encoding; only a UTF-8 or
    // single ASCII character is taken, anything else falls back to a full stop.
    const std::optional<char32_t> c = single_character(nl_langinfo_l(RADIXCHAR, loc));
    freelocale(loc);
    return c.value_or(U'.');
}

void add_decimal_separator_option(CLI::App& command, char32_t& separator) {
    separator = locale_decimal_separator();
    command
        .add_option_function<std::string>(
            "--decimal-separator",
            [&separator](const std::string& value) { separator = *single_character(value); },
            "Decimal separator of matrix values and of the report's overall values line "
            "(default: the locale's, now '" +
                utf8(separator) + "')")
        ->type_name("C")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return single_character(value) ? "" : "must be a single character";
            },
            "CHAR"));
}

void print_failure(std::string_view file, const RunError& error) {
    std::string where;
    if (error.line) where = "line " + std::to_string(*error.line) + ": ";
    if (error.offset) where = "byte " + std::to_string(*error.offset) + ": ";
    std::cerr << file << ": " << where << error.what() << '\n';
}

void print_failure(std::string_view file, std::string_view message) {
    std::cerr << file << ": " << message << '\n';
}

}  // namespace kalvenor::cli
