#pragma once
// The forms in which the statistics report writes numbers. Every form works on the
// value's decimal digits, never by adding 0.5 to a double, so that a value such as
// 0.125 rounds as its written digits say. All forms are defined for every finite
// value.

#include <cstdint>
#include <string>

namespace kalvenor {

// Decimal digits with a leading "-" when negative.
std::string FormatInteger(std::int64_t value);

// The value taken to the nearest integer, halves to the even neighbour (2.5 gives
// "2", 3.5 gives "4"), written as an integer.
std::string FormatNearestInteger(double value);

// First to 18 significant digits (halves to even), then to `decimals` decimals
// (halves away from zero), written with a full stop and exactly that many decimals
// (`decimals` is at least 1).
// A negative value keeps its "-" even when every digit shown is 0.
std::string FormatFixed(double value, int decimals);

// First to 18 significant digits, then to at most two significant digits and at most
// three decimals, whichever keeps fewer (halves away from zero). "0.000" when nothing
// remains; below 100 three decimals after `decimal_separator`; from 100 up the
// scientific form 1.2E002 / 1E002.
std::string FormatOverall(double value, char32_t decimal_separator);

}  // namespace kalvenor
