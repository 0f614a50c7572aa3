#pragma once
// Splits one data line of a matrix file into the texts of its 119 values.
//
// A well-formed data line is a label (field 0, never read), then 119 values each
// followed by a comma: 120 commas, the last one ending the line. The commas'
// positions are gathered into a table of 120 entries; a 121st comma does not fit
// and fails with "Range check error" before any value is taken. Value c is the text
// between the commas of entries c and c + 1. The last value ends where the line's
// last character begins, so in a line with text after its 120th comma it runs on
// past that comma (and is then refused as a value). A line with exactly 119 commas
// takes its last value up to the line's end; one with fewer commas is refused.

#include <array>
#include <string_view>

#include "matrix/correction_matrix.hpp"

namespace kalvenor {

using DataLineValues = std::array<std::string_view, kMatrixSize>;

// `line_number` (1-based) names the line in the error for too few commas. The
// views point into `line`.
DataLineValues split_data_line(std::string_view line, long long line_number);

}  // namespace kalvenor
