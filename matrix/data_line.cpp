#include "matrix/data_line.hpp"

#include <cstddef>

#include "matrix/matrix_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
constexpr std::size_t kSeparatorTableSize = kMatrixSize + 1;

// A line with more separators than a data line has fails with "Range check error".
// What went wrong decides the hint: a stray empty field moves every value after it
// one column on, a value or two too many is named, and far more separators than that
// are decimal commas in a file whose fields are split at commas.
[[noreturn]] void too_many_separators(std::string_view line, long long line_number,
                                      char separator) {
    std::size_t separators = 0;
    std::size_t start = line.find(separator) + 1;  // the label, field 1, is never read
    std::size_t column = 2;
    std::size_t first_empty = 0;
    for (std::size_t end = line.find(separator, start); end != std::string_view::npos;
         start = end + 1, end = line.find(separator, start), ++column) {
        if (end == start && first_empty == 0) first_empty = column;
    }
    for (const char c : line)
        separators += c == separator ? 1 : 0;
    if (first_empty != 0) {
        throw RunError(FailureCode::EmptyValue, msg::kRangeCheckError)
            .with_hint(msg::empty_field_place(line_number, static_cast<long long>(first_empty)));
    }
    // A well-formed line has kSeparatorTableSize separators; a value or two more is a
    // mistake in the values, many more a mistake in the file's form.
    if (separators <= kSeparatorTableSize + 2) {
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
