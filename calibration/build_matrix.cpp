#include "calibration/build_matrix.hpp"

#include <algorithm>
#include <boost/math/quadrature/gauss.hpp>
#include <cmath>
#include <numbers>

#include "calibration/calibration_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::calibration {

namespace {

constexpr double kCellsPerPitch = 63.78 / 9.0;
constexpr double kCentreCell = 59.0;
// The grid's outer holes lie 4.5 pitches from the centre; the reach half a pitch more.
constexpr double kReachLow = kCentreCell - 5.0 * kCellsPerPitch;
constexpr double kReachHigh = kCentreCell + 5.0 * kCellsPerPitch;
// Angles of the circle's mean: exact for the surface's polynomials, which hold no
// angular frequency above the degree.
constexpr int kCircleAngles = 64;
constexpr unsigned kRadialNodes = 20;

// The mean of a linear function of the coefficients over the area, as the vector
// that gives it: mean = dot(area_terms, coefficients).
std::vector<double> hole_area_terms(const SurfaceFit& fit) {
    std::vector<double> sum(fit.coefficients.size(), 0.0);
    for (int g = 1; g <= kHoles; ++g) {
        const std::vector<double> t = features(fit, within_reach(nominal_hole_place(g)));
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += t[i] / kHoles;
    }
    return sum;
}

// The mean over the disc of radius R: the integral of r dr dtheta over pi R^2, by
// Gauss-Legendre quadrature in r and equally spaced angles.
std::vector<double> circle_area_terms(const SurfaceFit& fit, double radius_cells) {
    using Quadrature = boost::math::quadrature::gauss<double, kRadialNodes>;
    std::vector<double> sum(fit.coefficients.size(), 0.0);
    const auto add_ring = [&](double x, double weight) {
        const double r = radius_cells / 2.0 * (1.0 + x);
        const double w =
            weight * radius_cells / 2.0 * r * 2.0 / kCircleAngles / (radius_cells * radius_cells);
        for (int k = 0; k < kCircleAngles; ++k) {
            const double a = 2.0 * std::numbers::pi * (k + 0.5) / kCircleAngles;
            const CellPlace p{.row = kCentreCell - r * std::sin(a),
                              .column = kCentreCell + r * std::cos(a)};
            const std::vector<double> t = features(fit, within_reach(p));
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += w * t[i];
        }
    };
    // The nodes are given for x >= 0; with an even count each has its mirror image.
    const auto& nodes = Quadrature::abscissa();
    const auto& weights = Quadrature::weights();
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        add_ring(nodes[j], weights[j]);
        add_ring(-nodes[j], weights[j]);
    }
    return sum;
}

// The factor's value and standard uncertainty at a cell place.
struct Factor {
    double value = 0;
    double uncertainty = 0;
};

Factor factor_at(const SurfaceFit& fit, const std::vector<double>& area, double mean_rate,
                 const CellPlace& place) {
    const CellPlace near = within_reach(place);
    const std::vector<double> terms = features(fit, near);
    const double rate = dot(terms, fit.coefficients);
    // The gradient of rate / mean by the coefficients (both are linear in them).
    std::vector<double> gradient(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) {
        gradient[i] = (terms[i] * mean_rate - area[i] * rate) / (mean_rate * mean_rate);
    }
    double variance = covariance_form(fit, gradient, gradient);
    if (near.row != place.row || near.column != place.column) {
        // Each direction's change counted in full, so that none cancels another.
        const double slope =
            std::abs(dot(features_by_row(fit, near), fit.coefficients) * (place.row - near.row)) +
            std::abs(dot(features_by_column(fit, near), fit.coefficients) *
                     (place.column - near.column));
        variance += (slope / mean_rate) * (slope / mean_rate);
    }
    return Factor{.value = rate / mean_rate, .uncertainty = std::sqrt(std::max(variance, 0.0))};
}

}  // namespace

CellPlace within_reach(const CellPlace& place) {
    return CellPlace{.row = std::clamp(place.row, kReachLow, kReachHigh),
                     .column = std::clamp(place.column, kReachLow, kReachHigh)};
}

BuildMatrixResult build_matrix(const std::vector<CalibrationGrain>& grains,
                               const BuildOptions& options) {
    const HoleMeans means = hole_means(grains);
    BuildMatrixResult result;
    result.grains_used = means.grains_used;
    result.grains_set_aside = means.grains_set_aside;
    result.weighted = means.weighted;
    result.grain_scatter = means.grain_scatter;
    result.normalisation = options.normalisation;

    std::vector<FitPoint> points;
    std::vector<int> fitted_holes;
    for (int h = 0; h < kHoles; ++h) {
        const HoleMean& m = means.holes[static_cast<std::size_t>(h)];
        if (m.used == 0) continue;
        // Noise-free data has no scatter; a tiny floor keeps the weights finite and equal.
        points.push_back(FitPoint{.place = m.place,
                                  .value = m.mean,
                                  .standard_error = std::max(m.standard_error, 1e-9 * m.mean)});
        fitted_holes.push_back(h);
    }
    if (points.size() < 3) fail(FailureCode::TooFewHoles, msg::kTooFewHoles);
    result.holes_fitted = points.size();
    result.fit = fit_surface(points);
    const SurfaceFit& fit = result.fit;

    const std::vector<double> holes_area = hole_area_terms(fit);
    std::vector<double> area = holes_area;
    const double holes_mean = dot(holes_area, fit.coefficients);
    if (options.normalisation.circle_diameter_mm) {
        const double radius_cells = *options.normalisation.circle_diameter_mm / 2.0 /
                                    options.normalisation.hole_pitch_mm * kCellsPerPitch;
        area = circle_area_terms(fit, radius_cells);
        result.circle_to_holes_ratio = dot(area, fit.coefficients) / holes_mean;
    }
    const double mean_rate = dot(area, fit.coefficients);
    if (!(mean_rate > 0)) fail(FailureCode::BadMeanRate, msg::kBadMeanRate);

    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            const Factor f = factor_at(
                fit, area, mean_rate,
                CellPlace{.row = static_cast<double>(r), .column = static_cast<double>(c)});
            result.factors[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = f.value;
            result.uncertainty[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                f.uncertainty;
        }
    }

    double spread = 0;
    double loo_spread = 0;
    for (int h = 0; h < kHoles; ++h) {
        HoleResult& out = result.holes[static_cast<std::size_t>(h)];
        out.hole = h + 1;
        out.mean = means.holes[static_cast<std::size_t>(h)];
        out.mean.mean /= mean_rate;
        out.mean.standard_error /= mean_rate;
    }
    for (std::size_t i = 0; i < fitted_holes.size(); ++i) {
        HoleResult& out = result.holes[static_cast<std::size_t>(fitted_holes[i])];
        out.fitted_factor = factor_at(fit, area, mean_rate, out.mean.place).value;
        out.residual = fit.residuals[i] / mean_rate;
        out.loo_residual = fit.loo_residuals[i] / mean_rate;
        const double z = fit.residuals[i] / points[i].standard_error;
        spread += z * z;
        const double loo_z = fit.loo_residuals[i] / fit.loo_standard_errors[i];
        loo_spread += loo_z * loo_z;
    }
    result.fit_spread = std::sqrt(spread / static_cast<double>(points.size()));
    result.loo_spread = std::sqrt(loo_spread / static_cast<double>(points.size()));

    if (options.gamma_dose) {
        // A hole's rate is gamma dose / De; the relative rates are 1 / De over rate_scale.
        const double absolute = options.gamma_dose->gray * means.rate_scale;
        result.dose_rate = DoseRate{
            .value = absolute * mean_rate,
            .statistical = absolute * std::sqrt(std::max(covariance_form(fit, area, area), 0.0)),
            .systematic = options.gamma_dose->standard_uncertainty * means.rate_scale * mean_rate,
        };
    }
    return result;
}

}  // namespace kalvenor::calibration
