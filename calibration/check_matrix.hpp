#pragma once
// Whether a correction matrix explains a calibration measurement: where the matrix
// is right, every grain's equivalent dose times the factor under it is the same dose,
// up to the grains' scatter. The check looks at the holes' mean corrected dose rate
// (1 / (De x factor), treated as build-matrix treats rates: the same outlier rule and
// standard errors) for what the matrix leaves:
// - the spread of the hole means against their standard errors (chi-square);
// - linear trends along x and y and a radial trend (weighted least squares of the
//   hole means on x, y and the squared distance from the centre);
// - spatial clustering: Moran's I of the 10 x 10 hole means with rook neighbours,
//   its p-value from 1999 random permutations of the hole means (a fixed seed, so
//   the same data always gives the same p-value).
// Each test's p-value is compared with 0.01 / 5 (Bonferroni over the five), and the
// structure is significant when any falls below. The matrix's seven other rotations
// and mirror images are tried too: one explains the data clearly better when its
// chi-square is below half the matrix's own and lower by more than four standard
// deviations of a chi-square with the holes' degrees of freedom.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calibration/calibration_grains.hpp"
#include "calibration/hole_means.hpp"
#include "matrix/correction_matrix.hpp"

namespace kalvenor::calibration {

inline constexpr int kPermutations = 1999;
inline constexpr double kSignificance = 0.01 / 5.0;

enum class Orientation : std::uint8_t {
    AsIs,
    TurnedQuarterClockwise,
    TurnedHalf,
    TurnedQuarterAnticlockwise,
    MirroredLeftRight,
    MirroredTopBottom,
    RowsAsColumns,
    RowsAsColumnsReversed,
};
inline constexpr std::size_t kOrientations = 8;

// The matrix as laid out in its file (rows from top), turned or mirrored.
CorrectionMatrix oriented(const CorrectionMatrix& matrix, Orientation orientation);
std::string_view orientation_text(Orientation orientation);

struct GrainCheck {
    std::int64_t line = 0;
    std::int32_t position = 0;
    std::int32_t grain = 0;
    double de = 0;
    double factor = 0;
    double corrected = 0;  // de x factor
};

struct Trend {
    double estimate = 0;  // relative
    double standard_error = 0;
    double p = 1;  // two-sided
};

struct CheckResult {
    std::vector<GrainCheck> grains;
    HoleMeans holes;  // of the corrected rate, relative to the overall mean
    std::size_t holes_used = 0;
    double chi_square = 0;
    std::size_t degrees_of_freedom = 0;
    double spread_p = 1;
    Trend slope_x;  // per mm along x
    Trend slope_y;  // per mm along y
    Trend radial;   // from the centre to a corner hole
    double morans_i = 0;
    double morans_expected = 0;
    double morans_p = 1;
    std::array<double, kOrientations> orientation_chi_square{};
    std::optional<Orientation> better_orientation;
    bool significant = false;
};

// Fails as build-matrix does when fewer than 3 holes hold grains.
CheckResult check_matrix(const CorrectionMatrix& matrix,
                         const std::vector<CalibrationGrain>& grains);

// The report: per-hole table, the tests, and the one-line verdict last.
std::string check_report_text(const CheckResult& result);
std::string verdict_text(const CheckResult& result);

// What check-matrix prints: the per-grain table, then the report.
std::string check_output_text(const CheckResult& result);

// The per-grain table as CSV: line,position,grain,de,factor,de_times_factor.
std::string grain_table_text(const CheckResult& result);

}  // namespace kalvenor::calibration
