#include "matrix/data_line.hpp"

#include <cstddef>
#include <vector>

#include "matrix/matrix_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
constexpr std::size_t kSeparatorTableSize = kMatrixSize + 1;

// Digits alone, after an optional sign and blanks: the whole part of a number whose
// decimal comma split it in two (`whole`), or its fraction, up to an exponent.
bool digits_only(std::string_view text, bool whole) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (whole && i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == first) return false;
    if (!whole && i < text.size() && (text[i] == 'e' || text[i] == 'E')) return true;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i == text.size();
}

// A line with more separators than a data line has fails with "Range check error".
// What went wrong decides the hint: a stray empty field moves every value after it
// one column on and is named; two fields that read as one number with a decimal
// comma are the file's form (decimal commas in a file split at commas); otherwise a
// value or two too many is named, and far more separators than that are the form
// again.
[[noreturn]] void too_many_separators(std::string_view line, long long line_number,
                                      char separator) {
    // Every field but the label (field 1, never read) and what follows the last
    // separator.
    std::vector<std::string_view> fields;
    std::size_t start = line.find(separator) + 1;
    for (std::size_t end = line.find(separator, start); end != std::string_view::npos;
         start = end + 1, end = line.find(separator, start)) {
        fields.push_back(line.substr(start, end - start));
    }
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // The label is column 1: fields[k] is column k + 2.
        if (fields[k].empty()) {
            throw RunError(FailureCode::EmptyValue, msg::kRangeCheckError)
                .with_hint(msg::empty_field_place(line_number, static_cast<long long>(k) + 2));
        }
    }
    bool decimal_commas = false;
    for (std::size_t k = 0; separator == ',' && k + 1 < fields.size() && !decimal_commas; ++k)
        decimal_commas = digits_only(fields[k], true) && digits_only(fields[k + 1], false);
    // A well-formed line has kSeparatorTableSize separators.
    if (!decimal_commas && fields.size() <= kSeparatorTableSize + 1) {
        throw RunError(FailureCode::ExtraValue, msg::kRangeCheckError)
            .with_hint(msg::extra_field_place(line_number, kMatrixSize + 2));
    }
    fail(FailureCode::TooManyValues, msg::kRangeCheckError);
}

}  // namespace

DataLineValues split_data_line(std::string_view line, long long line_number, char separator) {
    // at[k] is the 0-based index of the (k + 1)-th separator.
    std::array<std::size_t, kSeparatorTableSize> at{};
    std::size_t count = 0;
    for (std::size_t i = line.find(separator); i != std::string_view::npos;
         i = line.find(separator, i + 1)) {
        if (count == kSeparatorTableSize) too_many_separators(line, line_number, separator);
        at[count++] = i;
    }

    if (count < kMatrixSize) {
        // Every separator but a closing one follows the label or a value.
        const bool closed = !line.empty() && line.back() == separator;
        throw RunError(FailureCode::TooFewValues,
                       msg::too_few_matrix_values(line_number,
                                                  static_cast<long long>(count) - (closed ? 1 : 0)))
            .naming_its_place();
    }
    // The last value ends before the line's last character (the closing separator of
    // a well-formed line) or, when that separator is missing, at the line's end.
    at[kMatrixSize] = count == kMatrixSize ? line.size() : line.size() - 1;

    DataLineValues values;
    for (std::size_t c = 0; c < values.size(); ++c) {
        values[c] = line.substr(at[c] + 1, at[c + 1] - at[c] - 1);
    }
    return values;
}

}  // namespace kalvenor
