#pragma once
// A smooth surface over the disc fitted to the holes' mean rates, weighted by
// 1 / standard error^2. Two kinds of surface are tried, and the one with the smaller
// leave-one-out prediction error (PRESS, weighted) is kept, the polynomial where both
// predict as well to within rounding:
// - a polynomial of total degree d (all terms u^i v^j with i + j <= d), d from 0 to
//   8 with at least 2 holes more than terms, the degree of least PRESS (the smallest
//   of those that fit as well to within rounding);
// - a thin-plate spline through the holes, its smoothing chosen by generalised
//   cross-validation over a grid of 41 values, which follows features narrower than
//   any low-degree polynomial can (a bump a few holes wide).
// Either way the surface is a sum of features times coefficients, the coefficients
// a linear function of the hole means, so their covariance follows from the hole
// means' standard errors. It is multiplied by the fit's chi-square per degree of
// freedom where that exceeds 1, so that a surface that does not follow the holes
// says so in its uncertainty.
//
// u and v are the column and the row (reversed) about the centre cell 59, divided by
// 32, so that the grain grid spans about -1 to 1.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "binfile/disc_geometry.hpp"

namespace kalvenor::calibration {

inline constexpr int kMaxDegree = 8;

struct FitPoint {
    CellPlace place;
    double value = 0;
    double standard_error = 0;
};

enum class SurfaceKind : std::uint8_t { Polynomial, ThinPlateSpline };

struct SurfaceFit {
    SurfaceKind kind = SurfaceKind::Polynomial;
    int degree = 0;                   // polynomial
    double smoothing = 0;             // spline: lambda, relative to the mean variance
    double effective_parameters = 0;  // trace of the influence matrix
    std::vector<CellPlace> knots;     // spline: the points' places
    std::vector<double> coefficients;
    std::vector<double> covariance;  // coefficients x coefficients, row by row
    std::vector<double> press;       // polynomial degrees tried, from 0; then the spline's
    double chi_square = 0;           // of the chosen fit, weighted
    double degrees_of_freedom = 0;   // points less effective parameters
    // Per point: residual (value - fitted) and leave-one-out residual.
    std::vector<double> residuals;
    std::vector<double> loo_residuals;
    // Per point: the standard uncertainty the fit states for its leave-one-out
    // residual, the point's standard error over sqrt(1 - leverage) (the point's own
    // error and that of the surface predicted without it).
    std::vector<double> loo_standard_errors;
};

std::size_t term_count(int degree);

// The surface's features at a place, in the order of its coefficients, and their
// derivatives by row and by column.
std::vector<double> features(const SurfaceFit& fit, const CellPlace& place);
std::vector<double> features_by_row(const SurfaceFit& fit, const CellPlace& place);
std::vector<double> features_by_column(const SurfaceFit& fit, const CellPlace& place);

double dot(const std::vector<double>& a, const std::vector<double>& b);
// a' C b, for C the coefficients' covariance.
double covariance_form(const SurfaceFit& fit, const std::vector<double>& a,
                       const std::vector<double>& b);

// Needs at least 3 points. Standard errors must be positive.
SurfaceFit fit_surface(const std::vector<FitPoint>& points);

}  // namespace kalvenor::calibration
