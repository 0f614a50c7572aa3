/*
 * Both decisions count separators against kMatrixSize and share one test of where the semicolons
 * stand, so a line that looks_comma_separated accepts can never make field_separator_of choose
 * semicolons.
 */
#include "matrix/field_separator.hpp"

#include <algorithm>
#include <cstddef>

#include "matrix/correction_matrix.hpp"

namespace kalvenor {

namespace {

std::size_t count_of(std::string_view line, char c) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), c));
}

// Whether a semicolon follows the line's first comma; true for a line without a comma.
bool semicolon_after_first_comma(std::string_view line) {
    const std::size_t comma = line.find(kCommaSeparator);
    return comma == std::string_view::npos ||
           line.find(kSemicolonSeparator, comma) != std::string_view::npos;
}

}  // namespace

char field_separator_of(std::string_view first_data_line, char32_t decimal_separator) {
    if (decimal_separator == static_cast<char32_t>(kSemicolonSeparator)) return kCommaSeparator;
    // A line such as "a;1,5;1,5;..." with 119 values has enough semicolons, and one follows its
    // first comma, so its commas are left to be decimal ones.
    const bool semicolons = count_of(first_data_line, kSemicolonSeparator) >= kMatrixSize &&
                            semicolon_after_first_comma(first_data_line);
    return semicolons ? kSemicolonSeparator : kCommaSeparator;
}

bool looks_comma_separated(std::string_view line) {
    return count_of(line, kCommaSeparator) >= kMatrixSize && !semicolon_after_first_comma(line);
}

}  // namespace kalvenor
