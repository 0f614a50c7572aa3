#pragma once
// Demo calibration measurements: discs of grains that were all given one dose,
// measured under a source of a known field. Each grain's equivalent dose is the
// given dose over the field's relative rate at the grain's place, with a chosen
// scatter. The field is laid over each disc where the correction pass will find
// it (the disc's geometry from its corner grains), so a matrix made from the
// measurement can be compared with the field cell by cell. Discs sit in the
// carousel with the usual small offsets and turns. Deterministic: the same options
// write the same bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "binfile/byte_sink.hpp"
#include "binfile/disc_geometry.hpp"

namespace kalvenor::demo {

enum class FieldKind : std::uint8_t { Uniform, Linear, Radial, Quadratic, Bump };

// Places in mm from the disc centre, x across the columns, y up the rows.
struct CalibrationField {
    FieldKind kind = FieldKind::Uniform;
    // Linear: relative change per mm along x (half that along y). Radial and
    // quadratic: relative change from the centre to a corner hole. Bump: its height.
    double amount = 0;
    double width_mm = 2.0;  // bump: full width at half height
    double x_mm = 0.8;      // bump: its centre
    double y_mm = -0.5;
};

// "uniform", "linear:G", "radial:A", "quadratic:A", "bump:A[,W[,X,Y]]"; empty when
// the text is none of these.
std::optional<CalibrationField> parse_field(std::string_view text);

// The field's relative dose rate at a place in cell coordinates.
double field_rate(const CalibrationField& field, const CellPlace& place);

struct CalibrationDemoOptions {
    CalibrationField field;
    double scatter = 0.07;  // relative standard deviation of a grain's De
    int discs = 10;
    std::uint64_t seed = 1;
    std::uint16_t version = 8;
    double given_dose = 100.0;  // De of a grain where the rate is 1 (seconds)
};

// Writes the data file to `binfile` and returns the doses table (CSV with columns
// POSITION, GRAIN, DE, DE.ERROR; DE.ERROR is the scatter times DE, and left out
// when the scatter is 0).
std::string write_calibration_demo(ByteSink& binfile, const CalibrationDemoOptions& options);

}  // namespace kalvenor::demo
