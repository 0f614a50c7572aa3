#include "matrix/value_parsing.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "runtime/number_text.hpp"
#include "runtime/run_error.hpp"
#include "runtime/utf8.hpp"

namespace kalvenor {

namespace {

// Large enough that a saturated exponent is beyond any shift a file's digits can
// make, small enough that adding that shift cannot overflow.
constexpr long long kExponentCap = 1'000'000'000'000'000;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the decimal separator at the start of `rest`, or 0 when none is: a
// full stop always is one, and so are the locale's own and the other one allowed.
std::size_t separator_length(std::string_view rest, std::string_view separator,
                             std::string_view other) {
    if (rest.starts_with('.')) return 1;
    if (rest.starts_with(separator)) return separator.size();
    if (rest.starts_with(other)) return other.size();
    return 0;
}

// Made only of what numbers are written with, a digit among them: a number in a form
// that is not read (two decimal separators, a thousands separator) rather than no
// number at all.
bool number_like(std::string_view text) {
    bool digit = false;
    for (const char c : text) {
        if (is_digit(c)) {
            digit = true;
        } else if (std::string_view(" \t.,+-eE").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

[[noreturn]] void not_a_value(std::string_view text) {
    const FailureCode code = text.empty()        ? FailureCode::EmptyValue
                             : number_like(text) ? FailureCode::UnreadableNumber
                                                 : FailureCode::InvalidValue;
    fail(code, msg::not_a_valid_float(text));
}

}  // namespace

double parse_matrix_value(std::string_view text, char32_t decimal_separator,
                          char32_t other_separator) {
    const std::string separator = encode_utf8(decimal_separator);
    const std::string other = encode_utf8(other_separator);
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto skip_blanks = [&] {
        while (i < n && text[i] == ' ')
            ++i;
    };

    skip_blanks();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    // The mantissa's digits, split at the separator.
    std::string_view integer_digits;
    std::string_view fraction_digits;
    bool separator_seen = false;
    std::size_t run_start = i;
    while (i < n) {
        if (is_digit(text[i])) {
            ++i;
        } else if (const std::size_t length = separator_length(text.substr(i), separator, other);
                   !separator_seen && length > 0) {
            integer_digits = text.substr(run_start, i - run_start);
            separator_seen = true;
            i += length;
            run_start = i;
        } else {
            break;
        }
    }
    (separator_seen ? fraction_digits : integer_digits) = text.substr(run_start, i - run_start);
    if (integer_digits.empty() && fraction_digits.empty()) not_a_value(text);

    long long exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
        if (i >= n || !is_digit(text[i])) not_a_value(text);
        for (; i < n && is_digit(text[i]); ++i) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    skip_blanks();
    if (i != n) not_a_value(text);

    // The decimal exponent of the first significant digit decides whether the
    // value can be evaluated at all, and which way it leaves the double range.
    long long decimal_exponent = exponent;
    const std::size_t first_int = integer_digits.find_first_not_of('0');
    if (first_int != std::string_view::npos) {
        decimal_exponent += static_cast<long long>(integer_digits.size() - first_int) - 1;
    } else if (const std::size_t first_frac = fraction_digits.find_first_not_of('0');
               first_frac != std::string_view::npos) {
        decimal_exponent -= static_cast<long long>(first_frac) + 1;
    }
    if (decimal_exponent > kMaxDecimalExponent || decimal_exponent < -kMaxDecimalExponent) {
        not_a_value(text);
    }

    // A locale-free ASCII copy for the number module, which rounds to nearest.
    std::string ascii;
    ascii.reserve(integer_digits.size() + fraction_digits.size() + 24);
    if (negative) ascii += '-';
    ascii += integer_digits.empty() ? std::string_view("0") : integer_digits;
    if (!fraction_digits.empty()) {
        ascii += '.';
        ascii += fraction_digits;
    }
    ascii += 'e';
    ascii += std::to_string(exponent);

    const std::optional<double> value = parse_decimal(ascii);
    if (!value) not_a_value(text);
    if (std::isinf(*value)) fail(FailureCode::ValueTooLarge, msg::kFloatOverflow);
    return *value;  // too close to zero: a zero or a subnormal, with the sign
}

}  // namespace kalvenor
