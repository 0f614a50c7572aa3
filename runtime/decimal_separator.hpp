#pragma once
// Which characters may separate a value's integer part from its fraction. The
// command-line tool and the demo tool take the separator as an argument and check
// it here, so that both accept the same characters.

#include <string>
#include <string_view>

namespace kalvenor {

// Why `text` cannot be the decimal separator, worded for a command-line option's
// error, or empty when it can. It must be one UTF-8 character that a value cannot
// otherwise hold: not a blank, control character, digit, sign or exponent letter.
std::string decimal_separator_refusal(std::string_view text);

}  // namespace kalvenor
