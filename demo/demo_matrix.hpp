#pragma once
// The demo correction matrix: a smooth, non-uniform field around 1, as a source
// with a gradient across the disc and a hot spot off centre would give.

#include <string>

namespace kalvenor::demo {

// The factor of cell (row, column), both 0-118, before it is written as text.
// Row 0 lies at the largest y, column 0 at the smallest x. Between 0.85 and 1.15.
double demo_matrix_factor(int row, int column);

// The whole CSV file: six header lines, then 119 lines of a row label and 119
// values, each value followed by a comma (by a semicolon, and the label too, when the
// decimal separator is a comma), with CR LF line ends. Values have six
// decimals and `decimal_separator` between the integer part and the fraction. A
// separator beyond ASCII makes the text UTF-8 with a byte-order mark, so a reader
// does not take it for the system's 8-bit code page.
std::string demo_matrix_text(char32_t decimal_separator);

}  // namespace kalvenor::demo
