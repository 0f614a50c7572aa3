#include "stats/number_forms.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "runtime/number_text.hpp"
#include "runtime/run_error.hpp"
#include "runtime/utf8.hpp"

namespace kalvenor {

namespace {

constexpr int kSignificantDigits = 18;

// |value| = 0.digits x 10^point, the digits being the value's 18 significant digits.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int point = 0;
};

// The scientific form rounds the exact binary value correctly, halves to even,
// which is the first of the two roundings every fixed and overall form makes.
DecimalDigits to_significant_digits(double value) {
    if (!std::isfinite(value)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    const std::string text = scientific_text(value, kSignificantDigits - 1);
    const std::string_view s = text;  // e.g. "-1.23456789012345678e+02"

    DecimalDigits d;
    d.negative = value < 0;  // a negative zero is no negative value
    const std::size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9') d.digits.push_back(c);
    std::string_view exponent = s.substr(e + 1);
    if (exponent.front() == '+') exponent.remove_prefix(1);
    int exp10 = 0;
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), exp10);
    d.point = exp10 + 1;
    return d;
}

// round(|value| x 10^decimals), halves away from zero, as digits without leading
// zeros ("0" for zero). `decimals` may be negative: -1 rounds to tens.
std::string round_half_away(const DecimalDigits& d, int decimals) {
    const long kept = static_cast<long>(d.point) + decimals;  // digits left of the cut
    const long total = static_cast<long>(d.digits.size());
    std::string n;
    if (kept >= total) {
        n = d.digits + std::string(static_cast<std::size_t>(kept - total), '0');
    } else if (kept < 0) {
        n = "0";  // below a tenth of the last kept place: nothing remains
    } else {
        n = "0" + d.digits.substr(0, static_cast<std::size_t>(kept));  // room for a carry
        if (d.digits[static_cast<std::size_t>(kept)] >= '5') {
            std::size_t i = n.size();
            while (i-- > 0) {
                if (n[i] == '9') {
                    n[i] = '0';
                } else {
                    ++n[i];
                    break;
                }
            }
        }
    }
    const std::size_t first = n.find_first_not_of('0');
    return first == std::string::npos ? "0" : n.substr(first);
}

// "123" with 2 decimals becomes "1.23"; "5" becomes "0.05".
std::string with_decimals(std::string n, int decimals, std::string_view separator) {
    const auto d = static_cast<std::size_t>(decimals);
    if (n.size() <= d) n.insert(0, d + 1 - n.size(), '0');
    n.insert(n.size() - d, separator);
    return n;
}

}  // namespace

std::string FormatInteger(std::int64_t value) {
    return std::to_string(value);
}

std::string FormatNearestInteger(double value) {
    if (!std::isfinite(value)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    // nearbyint rounds halves to even in the default rounding mode; adding +0.0 turns
    // a negative zero (from -0.4, say) into a plain zero.
    const double rounded = std::nearbyint(value) + 0.0;
    return fixed_text(rounded, 0);
}

std::string FormatFixed(double value, int decimals) {
    const DecimalDigits d = to_significant_digits(value);
    const std::string n = round_half_away(d, decimals);
    return (d.negative ? "-" : "") + with_decimals(n, decimals, ".");
}

std::string FormatOverall(double value, char32_t decimal_separator) {
    const std::string separator = encode_utf8(decimal_separator);
    const DecimalDigits d = to_significant_digits(value);
    // Two significant digits keep 2 - point decimals; never more than three.
    const int decimals = std::min(3, 2 - d.point);
    const std::string n = round_half_away(d, decimals);
    if (n == "0") return "0" + separator + "000";  // no sign, the locale's separator
    const std::string sign = d.negative ? "-" : "";

    // The reduced magnitude is n x 10^-decimals; its leading digit's power of ten:
    const int exp10 = static_cast<int>(n.size()) - 1 - decimals;
    if (exp10 < 2) return sign + with_decimals(n + std::string(3 - decimals, '0'), 3, separator);

    std::string text = sign + n.substr(0, 1);
    if (n.size() > 1 && n[1] != '0') text += separator + n.substr(1, 1);
    const std::string power = std::to_string(exp10);
    return text + "E" + std::string(power.size() < 3 ? 3 - power.size() : 0, '0') + power;
}

}  // namespace kalvenor
