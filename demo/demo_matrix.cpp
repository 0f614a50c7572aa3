#include "demo/demo_matrix.hpp"

#include <cmath>

#include "runtime/number_text.hpp"
#include "runtime/utf8.hpp"

namespace kalvenor::demo {

namespace {
constexpr int kCells = 119;
constexpr double kCentre = 59.0;
}  // namespace

double demo_matrix_factor(int row, int column) {
    // u runs with x, v with y, both from -1 to 1 across the matrix.
    const double u = (column - kCentre) / kCentre;
    const double v = (kCentre - row) / kCentre;
    const double du = u + 0.35;
    const double dv = v - 0.25;
    const double hot_spot = 0.08 * std::exp(-(du * du + dv * dv) / (2 * 0.2 * 0.2));
    return 1.0 + 0.06 * u - 0.035 * v - 0.02 * (u * u + v * v) + hot_spot;
}

std::string demo_matrix_text(char32_t decimal_separator) {
    const std::string separator = encode_utf8(decimal_separator);
    // With decimal commas the fields are split at semicolons, as a spreadsheet in a
    // language that writes decimal commas saves its CSV files.
    const char field_end = decimal_separator == U',' ? ';' : ',';
    std::string text;
    if (decimal_separator > 0x7F) text = "\xEF\xBB\xBF";
    text +=
        "Kalvenor demo correction matrix\r\n"
        "Source: demo beta source (generated, not measured)\r\n"
        "Date: 2024-01-15\r\n"
        "Values: relative dose rate per cell; 1 = mean over the disc\r\n"
        "Grid: 119 x 119 cells; row 0 at the largest y; column 0 at the smallest x\r\n"
        "\r\n";
    for (int r = 0; r < kCells; ++r) {
        text += "row " + std::to_string(r) + field_end;
        for (int c = 0; c < kCells; ++c) {
            for (const char ch : fixed_text(demo_matrix_factor(r, c), 6)) {
                if (ch == '.') {
                    text += separator;
                } else {
                    text += ch;
                }
            }
            text += field_end;
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace kalvenor::demo
