#pragma once
// A correction matrix with a different factor in every cell, so that a grain
// corrected with the wrong cell shows.

#include "matrix/correction_matrix.hpp"

namespace kalvenor::test {

// Cell (r, c) holds 1 + r / 1000 + c / 1e6.
const CorrectionMatrix& distinct_matrix();

// The corrected dose: `dose` times the matrix cell, in double, stored as float.
float times_cell(float dose, const CorrectionMatrix& m, int row, int column);

}  // namespace kalvenor::test
