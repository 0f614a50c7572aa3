#pragma once
// The decimal separator of the user's locale, taken the same way by the window and
// the command-line tool, so that both read a matrix file alike in every locale.

namespace kalvenor {

// From the numeric locale named by LC_ALL, then LC_NUMERIC, then LANG (the first
// that is set and not empty); a full stop when none is, when that locale is not
// installed, or when its separator is not one character.
char32_t locale_decimal_separator();

}  // namespace kalvenor
