#pragma once
// What a matrix holds at a glance: its smallest and largest factor with their
// cells, the mean and the centre cell (59, 59), and the text kalvenor-cli matrix
// prints of them.

#include <string>

#include "matrix/correction_matrix.hpp"

namespace kalvenor {

struct MatrixCellValue {
    double value = 0;
    int row = 0;
    int column = 0;
};

struct MatrixSummary {
    MatrixCellValue min;  // the first such cell in row order
    MatrixCellValue max;
    double mean = 0;
    double centre = 0;
};

inline constexpr int kCentreCell = kMatrixSize / 2;

MatrixSummary summarize_matrix(const CorrectionMatrix& matrix);

// "Smallest factor: <v> (row r, column c)\nLargest factor: ...\nMean: <v>\nCentre cell
// (59, 59): <v>\n", in the page's words, each value in the shortest form that reads
// back to the same double.
std::string matrix_summary_text(const CorrectionMatrix& matrix);

}  // namespace kalvenor
