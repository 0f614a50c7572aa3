#pragma once
// Which character separates the fields of a matrix file's data lines. Spreadsheets
// in locales that write numbers with a decimal comma save their "CSV" with
// semicolons between fields; every other matrix file uses commas. The choice is
// made once per file, from its first data line, and then holds for every data line.
//
// The values of a comma-separated line cannot hold a semicolon, so in every such
// line that reads, all semicolons stand in the label, before the first comma. A line
// is taken as semicolon-separated only when it holds at least 119 semicolons (as many
// as it takes to find 119 values) and one of them comes after its first comma, or it
// holds no comma at all. No line that reads as comma-separated is ever read another
// way. When the decimal separator is itself a semicolon, a semicolon cannot separate
// fields, and every file is comma-separated.

#include <string_view>

namespace kalvenor {

inline constexpr char kCommaSeparator = ',';
inline constexpr char kSemicolonSeparator = ';';

// The field separator of a file whose first data line is `first_data_line`.
char field_separator_of(std::string_view first_data_line, char32_t decimal_separator);

// Whether `line` reads as comma-separated on its own: at least 119 commas, and no
// semicolon after the first of them. In a semicolon-separated file such a line is
// refused as one of mixed separators.
bool looks_comma_separated(std::string_view line);

}  // namespace kalvenor
