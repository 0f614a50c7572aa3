#include "matrix/matrix_summary.hpp"

#include <cmath>

#include "runtime/number_text.hpp"

namespace kalvenor {

namespace {

// The shortest text that reads back to the same double, as the page shows numbers
// when asked for all their digits.
std::string cell_text(const MatrixCellValue& cell) {
    return shortest_text(cell.value) + " (row " + std::to_string(cell.row) + ", column " +
           std::to_string(cell.column) + ")";
}

}  // namespace

MatrixSummary summarize_matrix(const CorrectionMatrix& matrix) {
    MatrixSummary s;
    s.min = s.max = {matrix[0][0], 0, 0};
    // A sum of shares, which cannot overflow where the cells do not, compensated
    // (Neumaier) for what each addition rounds away. Plain double arithmetic, so that
    // every build gets the same mean to the last bit.
    double mean = 0, lost = 0;
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            const double v = matrix[r][c];
            if (v < s.min.value) s.min = {v, r, c};
            if (v > s.max.value) s.max = {v, r, c};
            const double share = v / (kMatrixSize * kMatrixSize);
            const double sum = mean + share;
            lost +=
                std::fabs(mean) >= std::fabs(share) ? (mean - sum) + share : (share - sum) + mean;
            mean = sum;
        }
    }
    s.mean = mean + lost;
    s.centre = matrix[kCentreCell][kCentreCell];
    return s;
}

std::string matrix_summary_text(const CorrectionMatrix& matrix) {
    const MatrixSummary s = summarize_matrix(matrix);
    return "Smallest factor: " + cell_text(s.min) + "\n" + "Largest factor: " + cell_text(s.max) +
           "\n" + "Mean: " + shortest_text(s.mean) + "\n" + "Centre cell (" +
           std::to_string(kCentreCell) + ", " + std::to_string(kCentreCell) +
           "): " + shortest_text(s.centre) + "\n";
}

}  // namespace kalvenor
