#pragma once

#include <array>

namespace kalvenor {

inline constexpr int kMatrixSize = 119;

// 119 x 119 correction factors, row index first: CorrectionMatrix[row][column].
// Cell (59, 59) lies under the disc centre; the row follows y reversed, the column x.
using CorrectionMatrix = std::array<std::array<double, kMatrixSize>, kMatrixSize>;

}  // namespace kalvenor
