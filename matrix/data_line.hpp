#pragma once
// Splits one data line of a matrix file into the texts of its 119 values.
//
// A well-formed data line is a label (field 0, never read), then 119 values each
// followed by the file's field separator (a comma, or a semicolon in files saved
// that way): 120 separators, the last one ending the line. Their positions are
// gathered into a table of 120 entries; a 121st separator does not fit and fails
// with "Range check error" before any value is taken. Value c is the text between
// the separators of entries c and c + 1. The last value ends where the line's last
// character begins, so in a line with text after its 120th separator it runs on past
// that separator (and is then refused as a value). A line with exactly 119
// separators takes its last value up to the line's end; one with fewer is refused.

#include <array>
#include <string_view>

#include "matrix/correction_matrix.hpp"

namespace kalvenor {

using DataLineValues = std::array<std::string_view, kMatrixSize>;

// `line_number` (1-based) names the line in the error for too few separators. The
// views point into `line`.
DataLineValues split_data_line(std::string_view line, long long line_number, char separator);

}  // namespace kalvenor
