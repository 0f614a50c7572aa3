#pragma once
// The texts build-matrix writes: the matrix and its uncertainty in the correction
// matrix format (six header lines saying what made them, then 119 lines of a label
// and 119 values, each followed by a comma, every value in the shortest form that
// reads back exactly), the holes' table, and the summary.

#include <string>

#include "calibration/build_matrix.hpp"
#include "calibration/doses_table.hpp"

namespace kalvenor::calibration {

struct BuildInputs {
    std::string calibration_name;  // as shown: control characters already replaced
    std::string calibration_sha256;
    std::string doses_name;
    std::string doses_sha256;
    std::string version;  // Kalvenor's
    std::size_t rows_read = 0;
    LeftOutCounts left_out{};
};

struct MatrixFileTexts {
    std::string matrix;
    std::string uncertainty;
    std::string holes;
};

MatrixFileTexts matrix_file_texts(const BuildMatrixResult& result, const BuildInputs& inputs);

// What the summary says of the fit and the normalisation: "weighted polynomial
// surface of degree 2 (6 terms) ...".
std::string fit_text(const BuildMatrixResult& result);
std::string normalisation_text(const Normalisation& normalisation);

std::string build_summary_text(const BuildMatrixResult& result, const BuildInputs& inputs);

// The matrix format's 119 data lines of `values`, each "row N," and the values.
std::string matrix_data_lines(const CorrectionMatrix& values);

}  // namespace kalvenor::calibration
