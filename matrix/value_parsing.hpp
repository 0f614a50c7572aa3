#pragma once
// One value of a data line: optional blanks (U+0020), an optional sign, digits with
// at most one decimal separator (a full stop, the locale's, or a comma in a file whose fields
// are split at semicolons) (at least one digit), an optional exponent (E or e, an optional
// sign, digits), optional blanks. Nothing else: no tabs, no thousands separators, no quotes.

#include <string_view>

namespace kalvenor {

// Decimal exponents (of the value written as d.ddd x 10^E) beyond this magnitude
// are not evaluated at all: such a text is refused as not a number.
inline constexpr long long kMaxDecimalExponent = 4999;

// The nearest double to `text`. A full stop is always read as the decimal
// separator, and so are `decimal_separator` and `other_separator` (each recognised
// only where a digit is not): files written with a full stop read alike in every
// locale, and where fields are split at semicolons a comma can only be a decimal one.
// Where fields are split at commas, a value never holds the locale's own separator
// when that is a comma. A text that is not a value fails with
// "'<text>' is not a valid floating point value"; a value beyond the range of a
// double fails with "Floating point overflow"; one too close to zero gives 0 or the
// nearest subnormal, keeping its sign.
double parse_matrix_value(std::string_view text, char32_t decimal_separator,
                          char32_t other_separator = U'.');

}  // namespace kalvenor
