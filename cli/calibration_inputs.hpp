#pragma once
// What build-matrix and check-matrix read: a calibration data file and its doses
// table, joined grain by grain. A failure is printed naming the file it concerns.

#include <optional>
#include <string>

#include "calibration/calibration_grains.hpp"
#include "calibration/doses_table.hpp"
#include "runtime/read_only_file.hpp"

namespace kalvenor::cli {

struct CalibrationInputs {
    std::string calibration_sha256;
    std::string doses_sha256;
    calibration::DosesTable doses;
    calibration::JoinedGrains joined;
    std::optional<FileIdentity> calibration_identity;
    std::optional<FileIdentity> doses_identity;
};

// Empty after the failure was printed.
std::optional<CalibrationInputs> read_calibration_inputs(const std::string& calibration_file,
                                                         const std::string& doses_file);

}  // namespace kalvenor::cli
