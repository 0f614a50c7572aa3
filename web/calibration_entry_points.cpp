// The core's entry points for making a matrix from a calibration measurement and for
// checking a matrix against one, called by web/core_api.js. They read the inputs
// and word every failure exactly as kalvenor-cli build-matrix and check-matrix do,
// and name the input a failure concerns where kalvenor-cli names its file. As the
// other entry points, each hands one result over and answers 0, or 1 when not even
// that was possible, and nothing is thrown out of them.

#include <emscripten.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "binfile/byte_source.hpp"
#include "calibration/build_matrix.hpp"
#include "calibration/calibration_grains.hpp"
#include "calibration/check_matrix.hpp"
#include "calibration/doses_table.hpp"
#include "calibration/matrix_files.hpp"
#include "runtime/sha256.hpp"
#include "runtime/visible_text.hpp"
#include "web/calibration_json.hpp"
#include "web/failure_in_flight.hpp"
#include "web/js_bridge.hpp"

namespace kalvenor::web {

namespace {

constexpr int kHanded = 0;
constexpr int kUnhanded = 1;

int hand(const std::string& json, std::span<const double> values = {}) {
    try {
        hand_result(json, {}, values);
        return kHanded;
    } catch (...) {
        return kUnhanded;
    }
}

// The inputs read and joined as kalvenor-cli reads them: the doses table first, then
// the calibration data file. `failed` follows what is being read.
struct CalibrationInputs {
    std::string doses_name;
    std::string doses_sha256;
    std::string calibration_name;
    std::string calibration_sha256;
    calibration::DosesTable doses;
    calibration::JoinedGrains joined;
};

// A name as the files' header lines show it: without a folder, control characters
// replaced.
std::string shown_name(Input slot) {
    return visible_text(std::filesystem::path(input_text(slot)).filename().string());
}

CalibrationInputs read_inputs(FailedInput& failed) {
    CalibrationInputs in;
    failed = FailedInput::Doses;
    in.doses_name = shown_name(Input::DosesName);
    const std::string doses = input_text(Input::Doses);
    in.doses_sha256 = sha256_hex(doses);
    in.doses = calibration::parse_doses_table(doses);

    failed = FailedInput::Calibration;
    in.calibration_name = shown_name(Input::CalibrationName);
    std::vector<std::uint8_t> bytes(input_size(Input::Calibration));
    if (!bytes.empty()) copy_input(Input::Calibration, bytes.data());
    in.calibration_sha256 =
        sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const MemorySource source(bytes);
    in.joined = calibration::join_grains(in.doses, calibration::read_grain_records(source));
    return in;
}

// MATRIX.csv, MATRIX_uncertainty.csv and MATRIX_holes.csv, as kalvenor-cli names them
// beside its --output.
MadeFileNames made_file_names(const std::string& output) {
    const std::filesystem::path path = std::filesystem::path(output).filename();
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    return {path.string(), stem + "_uncertainty" + extension, stem + "_holes" + extension};
}

int build_matrix(const calibration::BuildOptions& options, const std::string& version) {
    Failure failure;
    FailedInput failed = FailedInput::None;
    try {
        const CalibrationInputs in = read_inputs(failed);
        // kalvenor-cli names the doses table when the grains cannot make a matrix.
        failed = FailedInput::Doses;
        const calibration::BuildMatrixResult result =
            calibration::build_matrix(in.joined.grains, options);
        failed = FailedInput::None;
        const calibration::BuildInputs inputs{
            .calibration_name = in.calibration_name,
            .calibration_sha256 = in.calibration_sha256,
            .doses_name = in.doses_name,
            .doses_sha256 = in.doses_sha256,
            .version = version,
            .rows_read = in.doses.rows_read,
            .left_out = in.joined.left_out,
        };
        const calibration::MatrixFileTexts texts = calibration::matrix_file_texts(result, inputs);
        std::vector<double> values;
        values.reserve(2 * kMatrixSize * kMatrixSize);
        for (const CorrectionMatrix* m : {&result.factors, &result.uncertainty}) {
            for (const auto& row : *m)
                values.insert(values.end(), row.begin(), row.end());
        }
        return hand(built_matrix_json(result, texts, made_file_names(input_text(Input::OutputName)),
                                      calibration::build_summary_text(result, inputs)),
                    values);
    } catch (...) {
        failure = failure_in_flight();
    }
    try {
        return hand(calibration_failure_json(failure, failed));
    } catch (...) {
        return kUnhanded;
    }
}

int check_matrix() {
    Failure failure;
    FailedInput failed = FailedInput::None;
    try {
        if (input_size(Input::Matrix) != sizeof(CorrectionMatrix)) throw CallbackFailed{};
        const auto matrix = std::make_unique<CorrectionMatrix>();
        copy_input(Input::Matrix, matrix->data());
        const CalibrationInputs in = read_inputs(failed);
        failed = FailedInput::Doses;
        const calibration::CheckResult result =
            calibration::check_matrix(*matrix, in.joined.grains);
        failed = FailedInput::None;
        return hand(checked_matrix_json(result));
    } catch (...) {
        failure = failure_in_flight();
    }
    try {
        return hand(calibration_failure_json(failure, failed));
    } catch (...) {
        return kUnhanded;
    }
}

}  // namespace

}  // namespace kalvenor::web

extern "C" {

// Makes a matrix from the calibration data file and the doses table JavaScript holds,
// normalised over the 100 holes (`circle_mm` 0) or a circle of that diameter,
// with the source's dose rate when `gamma_gray` is positive.
EMSCRIPTEN_KEEPALIVE int kalvenor_build_matrix(double gamma_gray, double gamma_uncertainty,
                                               double circle_mm, double hole_pitch_mm) {
    kalvenor::calibration::BuildOptions options;
    options.normalisation.hole_pitch_mm = hole_pitch_mm;
    if (circle_mm > 0) options.normalisation.circle_diameter_mm = circle_mm;
    if (gamma_gray > 0) {
        options.gamma_dose = kalvenor::calibration::GammaDose{
            .gray = gamma_gray, .standard_uncertainty = gamma_uncertainty};
    }
    return kalvenor::web::build_matrix(options, KALVENOR_VERSION);
}

// Checks the matrix JavaScript holds (119 x 119 doubles) against the calibration data
// file and the doses table it holds.
EMSCRIPTEN_KEEPALIVE int kalvenor_check_matrix() {
    return kalvenor::web::check_matrix();
}

}  // extern "C"
