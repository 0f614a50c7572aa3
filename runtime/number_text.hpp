#pragma once
// Every conversion between text and a floating-point number goes through here:
// matrix values, the report's number forms, the command line's listings. The forms
// are those of printf in the C locale (never the user's locale), and every build,
// native and WebAssembly alike, writes and reads exactly the same bytes.

#include <optional>
#include <string>
#include <string_view>

namespace kalvenor {

// The shortest text that reads back to exactly `value`, with a full stop: "0.1",
// "1e+300", "-0". Infinities and NaNs are written "inf", "-inf", "nan".
std::string shortest_text(double value);
std::string shortest_text(float value);

// printf's "%.<digits>g" in the C locale ("%.17g" gives every double back exactly).
std::string general_text(double value, int digits);

// printf's "%.<decimals>f" in the C locale: the exact binary value rounded to
// nearest, halves to even.
std::string fixed_text(double value, int decimals);

// printf's "%.<digits>e" in the C locale: one digit, a full stop, `digits` more,
// then the exponent with a sign and at least two digits ("1.250e-03").
std::string scientific_text(double value, int digits);

// An ASCII decimal number: an optional '-', digits with at most one '.' (at least
// one digit in all), an optional exponent ('e' or 'E', an optional sign, digits).
// The whole text must be such a number, or the result is nullopt: no blanks, no
// '+' in front, no "inf" or "nan". The result is the nearest double (halves to
// even); a number beyond the range of double gives an infinity, one too close to
// zero gives a zero or the nearest subnormal, each with the text's sign.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace kalvenor
