/*
 * Builds the matrix once, on first use, and works out the dose that one cell should give.
 */
#include "tests/support/distinct_matrix.hpp"

namespace kalvenor::test {

const CorrectionMatrix& distinct_matrix() {
    static const CorrectionMatrix matrix = [] {
        CorrectionMatrix m{};
        // Row 2, column 30 gives 1.00203.
        for (int r = 0; r < kMatrixSize; ++r)
            for (int c = 0; c < kMatrixSize; ++c)
                m[r][c] = 1.0 + r / 1000.0 + c / 1e6;
        return m;
    }();
    return matrix;
}

float times_cell(float dose, const CorrectionMatrix& m, int row, int column) {
    return static_cast<float>(static_cast<double>(dose) * m[row][column]);
}

}  // namespace kalvenor::test
