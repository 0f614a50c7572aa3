/*
 * Checks that the generated demo matrix text, once parsed, agrees with the demo formula cell by
 * cell and gives equal matrices under other decimal separators.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "demo/demo_matrix.hpp"
#include "matrix/matrix_reader.hpp"

namespace kalvenor::demo {
namespace {

TEST(DemoMatrix, ReadsAsASmoothFieldAroundOne) {
    const CorrectionMatrix m = parse_correction_matrix(demo_matrix_text(U'.'), U'.');
    // Both start outside the range expected below, so values from the matrix replace them.
    double low = 2.0;
    double high = 0.0;
    double largest_step = 0.0;
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            EXPECT_NEAR(m[r][c], demo_matrix_factor(r, c), 0.5e-6) << r << ", " << c;
            low = std::min(low, m[r][c]);
            high = std::max(high, m[r][c]);
            // Looking only left and up compares each pair of adjacent cells once; the guards skip
            // the missing neighbours of column 0 and row 0.
            if (c > 0) largest_step = std::max(largest_step, std::abs(m[r][c] - m[r][c - 1]));
            if (r > 0) largest_step = std::max(largest_step, std::abs(m[r][c] - m[r - 1][c]));
        }
    }
    EXPECT_GE(low, 0.85);
    EXPECT_LE(high, 1.15);
    EXPECT_GT(high - low, 0.1);
    EXPECT_LT(largest_step, 0.01);
}

TEST(DemoMatrix, OtherDecimalSeparatorsReadAlike) {
    const CorrectionMatrix full_stop = parse_correction_matrix(demo_matrix_text(U'.'), U'.');
    // U+066B, the Arabic decimal separator: beyond ASCII, so the file carries a mark.
    // A comma: the spreadsheet form, fields ending in semicolons.
    for (const char32_t separator : {U';', U'\u066B', U','}) {
        EXPECT_TRUE(parse_correction_matrix(demo_matrix_text(separator), separator) == full_stop);
    }
}

}  // namespace
}  // namespace kalvenor::demo
