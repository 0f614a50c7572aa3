#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <optional>

#include "runtime/locale_decimal_separator.hpp"
#include "runtime/utf8.hpp"

namespace kalvenor {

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

}  // namespace kalvenor
