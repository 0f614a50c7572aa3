#include "cli/cli_support.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "runtime/utf8.hpp"

namespace kalvenor::cli {

namespace {

const char* numeric_locale_name() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return v;
    }
    return "C";
}

}  // namespace

char32_t locale_decimal_separator() {
    locale_t loc = newlocale(LC_NUMERIC_MASK, numeric_locale_name(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return U'.';
    // The radix character comes in the locale's own encoding; only a UTF-8 or
    // single ASCII character is taken, anything else falls back to a full stop.
    const std::optional<char32_t> c = decode_single_utf8(nl_langinfo_l(RADIXCHAR, loc));
    freelocale(loc);
    return c.value_or(U'.');
}

void add_decimal_separator_option(CLI::App& command, char32_t& separator) {
    separator = locale_decimal_separator();
    command
        .add_option_function<std::string>(
            "--decimal-separator",
            [&separator](const std::string& value) { separator = *decode_single_utf8(value); },
            "Decimal separator of matrix values and of the report's overall values line "
            "(default: the locale's, now '" +
                encode_utf8(separator) + "')")
        ->type_name("C")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                const std::optional<char32_t> c = decode_single_utf8(value);
                if (!c) return "must be a single character";
                // Characters the value grammar already gives a meaning would make
                // every value ambiguous.
                if (*c <= U' ' || (*c >= U'0' && *c <= U'9') || *c == U'+' || *c == U'-' ||
                    *c == U'e' || *c == U'E' || *c == 0x7F) {
                    return "must not be a blank, control character, digit, sign or exponent letter";
                }
                return "";
            },
            "CHAR"));
}

void print_failure(std::string_view file, const RunError& error) {
    if (error.names_its_place) {
        print_failure(file, error.what());
        return;
    }
    std::string where;
    if (error.line) where = "line " + std::to_string(*error.line) + ": ";
    if (error.offset) where = "byte " + std::to_string(*error.offset) + ": ";
    std::cerr << file << ": " << where << error.what() << '\n';
}

void print_failure(std::string_view file, std::string_view message) {
    std::cerr << file << ": " << message << '\n';
}

}  // namespace kalvenor::cli
