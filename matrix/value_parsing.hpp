#pragma once
// One value of a data line: optional blanks (U+0020), an optional sign, digits with
// at most one decimal separator (a full stop or the locale's) (at least one digit), an optional
// exponent (E or e, an optional sign, digits), optional blanks. Nothing else: no tabs, no thousands
// separators, no quotes.

#include <string_view>

namespace kalvenor {

// Decimal exponents (of the value written as d.ddd x 10^E) beyond this magnitude
// are not evaluated at all: such a text is refused as not a number.
inline constexpr long long kMaxDecimalExponent = 4999;

// The nearest double to `text`. A full stop is always read as the decimal
// separator, and so is `decimal_separator` (recognised only where a digit is not):
// fields are split at commas, so under a comma locale a value never holds the
// locale's own, and files written with a full stop read alike in every locale. A text that is not a
// value fails with
// "'<text>' is not a valid floating point value"; a value beyond the range of a
// double fails with "Floating point overflow"; one too close to zero gives 0 or the
// nearest subnormal, keeping its sign.
double parse_matrix_value(std::string_view text, char32_t decimal_separator);

}  // namespace kalvenor
