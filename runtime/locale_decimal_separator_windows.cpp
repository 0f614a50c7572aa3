#include <windows.h>

#include <optional>
#include <string>

#include "runtime/locale_decimal_separator.hpp"
#include "runtime/utf8.hpp"

namespace kalvenor {

// The user's own regional settings (Region, additional settings): Windows keeps the
// decimal separator there, not in environment variables.
char32_t locale_decimal_separator() {
    wchar_t separator[8] = {};
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator,
                                         static_cast<int>(std::size(separator)));
    if (length < 2) return U'.';  // the length counts the closing zero
    char text[32] = {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, separator, length, text,
                                            static_cast<int>(sizeof text), nullptr, nullptr);
    if (bytes <= 0) return U'.';
    const std::optional<char32_t> c = decode_single_utf8(text);
    return c.value_or(U'.');
}

}  // namespace kalvenor
