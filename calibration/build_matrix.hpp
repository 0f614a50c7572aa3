#pragma once
// Makes a correction matrix from a calibration measurement: grains given one known,
// uniform dose, each grain's equivalent dose telling how strongly the source
// irradiates its place. Each factor is the fitted dose rate of its cell over the
// mean dose rate of the normalisation area.
//
// Cells beyond the grain grid's reach (the square of the hole grid widened by half a
// hole pitch) take the surface's value at the nearest place of the reach; their
// uncertainty adds, in quadrature, the change the surface's slope there would make
// over the distance, so that it grows the farther a cell lies from any grain.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "binfile/disc_geometry.hpp"
#include "calibration/calibration_grains.hpp"
#include "calibration/hole_means.hpp"
#include "calibration/surface_fit.hpp"
#include "matrix/correction_matrix.hpp"

namespace kalvenor::calibration {

inline constexpr double kDefaultHolePitchMm = 0.6;

struct Normalisation {
    // Empty: the 100 holes of the grain grid; else a circle about the disc centre of
    // this diameter in millimetres.
    std::optional<double> circle_diameter_mm;
    double hole_pitch_mm = kDefaultHolePitchMm;
};

struct GammaDose {
    double gray = 0;
    double standard_uncertainty = 0;
};

struct BuildOptions {
    Normalisation normalisation;
    std::optional<GammaDose> gamma_dose;
};

struct HoleResult {
    int hole = 0;              // 1-100
    HoleMean mean;             // mean and standard error relative to the normalisation's mean rate
    double fitted_factor = 0;  // at the hole's place; 0 when it has no grains
    double residual = 0;       // mean - fitted
    double loo_residual = 0;   // the same, left out of the fit
};

struct DoseRate {
    double value = 0;        // Gy per unit of the dose field
    double statistical = 0;  // standard uncertainty from the fit
    double systematic = 0;   // from the gamma dose's uncertainty
};

struct BuildMatrixResult {
    CorrectionMatrix factors{};
    CorrectionMatrix uncertainty{};
    std::array<HoleResult, kHoles> holes{};
    std::size_t grains_used = 0;
    std::size_t grains_set_aside = 0;
    bool weighted = false;
    double grain_scatter = 0;  // relative
    SurfaceFit fit;
    std::size_t holes_fitted = 0;
    // Root mean square of the holes' residuals over their standard errors: near 1
    // when the surface follows the holes as closely as the grains' scatter allows.
    double fit_spread = 0;
    // Root mean square of the holes' leave-one-out residuals over the uncertainty
    // the fit states for them: near 1 when the stated uncertainties are honest, well
    // above when the surface or the holes' errors claim more than the data holds.
    double loo_spread = 0;
    Normalisation normalisation;
    // Mean rate over the circle over the mean rate over the 100 holes (circle only).
    std::optional<double> circle_to_holes_ratio;
    std::optional<DoseRate> dose_rate;
};

// Fails (RunError) with msg::kTooFewHoles when fewer than 3 holes hold grains.
BuildMatrixResult build_matrix(const std::vector<CalibrationGrain>& grains,
                               const BuildOptions& options);

// The factor surface: fitted rate at a place (with the reach's rule) over `mean_rate`.
// Also used to check a matrix's orientation and in tests.
CellPlace within_reach(const CellPlace& place);

}  // namespace kalvenor::calibration
