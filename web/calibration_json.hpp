#pragma once
// The results of making and checking a matrix, as JSON. Their fields are those of
// BuildMatrixResult and CheckMatrixResult in web/types.js; core_api.js completes a
// made matrix with its factors and their uncertainty, which arrive beside the text
// as numbers, and turns the files' texts into bytes.

#include <array>
#include <string>
#include <string_view>

#include "calibration/build_matrix.hpp"
#include "calibration/check_matrix.hpp"
#include "calibration/matrix_files.hpp"
#include "web/result_json.hpp"

namespace kalvenor::web {

// Which input a failure concerns, as kalvenor-cli names it in front of the message.
enum class FailedInput { None, Calibration, Doses };

// The names of the three files build-matrix writes: the matrix, its uncertainty and
// its holes' table.
using MadeFileNames = std::array<std::string, 3>;

std::string built_matrix_json(const calibration::BuildMatrixResult& result,
                              const calibration::MatrixFileTexts& texts, const MadeFileNames& names,
                              std::string_view summary);
std::string checked_matrix_json(const calibration::CheckResult& result);
std::string calibration_failure_json(const Failure& failure, FailedInput input);

}  // namespace kalvenor::web
