#include "calibration/surface_fit.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "calibration/exact_log.hpp"

namespace kalvenor::calibration {

namespace {

constexpr double kCentreCell = 59.0;
constexpr double kCoordinateScale = 32.0;
// A leave-one-out residual is not worked out where a point's leverage comes this
// close to 1: the fit passes through it whatever its value.
constexpr double kMaxLeverage = 1.0 - 1e-9;
// Fits whose PRESS lies within this fraction of the data's weighted sum of squares
// of the least count as predicting as well.
constexpr double kPressTolerance = 1e-12;
// The spline's smoothing values tried: 10^-8 to 10^2 relative to the mean variance.
constexpr int kSmoothingSteps = 41;
constexpr double kLeastSmoothingExponent = -8.0;
constexpr double kSmoothingExponentStep = 0.25;

// Cache sizes Eigen blocks its products for, the same on every machine.
constexpr std::ptrdiff_t kL1CacheBytes = 32 * 1024;
constexpr std::ptrdiff_t kL2CacheBytes = 256 * 1024;
constexpr std::ptrdiff_t kL3CacheBytes = 2 * 1024 * 1024;

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

double u_of(const CellPlace& p) {
    return (p.column - kCentreCell) / kCoordinateScale;
}
double v_of(const CellPlace& p) {
    return (kCentreCell - p.row) / kCoordinateScale;
}

std::vector<double> powers(double x, int degree) {
    std::vector<double> p(static_cast<std::size_t>(degree) + 1, 1.0);
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * x;
    return p;
}

// u^i v^j by total degree, and their derivatives by u (by_u) or v.
enum class Derivative { None, ByU, ByV };
std::vector<double> polynomial_terms(int degree, double u, double v, Derivative d) {
    const std::vector<double> pu = powers(u, degree);
    const std::vector<double> pv = powers(v, degree);
    std::vector<double> terms;
    terms.reserve(term_count(degree));
    for (int total = 0; total <= degree; ++total) {
        for (int j = 0; j <= total; ++j) {
            const int i = total - j;
            const auto ui = static_cast<std::size_t>(i), vj = static_cast<std::size_t>(j);
            switch (d) {
                case Derivative::None:
                    terms.push_back(pu[ui] * pv[vj]);
                    break;
                case Derivative::ByU:
                    terms.push_back(i > 0 ? i * pu[ui - 1] * pv[vj] : 0.0);
                    break;
                case Derivative::ByV:
                    terms.push_back(j > 0 ? j * pu[ui] * pv[vj - 1] : 0.0);
                    break;
            }
        }
    }
    return terms;
}

// 10^(-8 + step / 4), from exact powers of ten and the fourth roots of 10 (as
// literals): the same bits everywhere, which pow() need not give.
double smoothing_value(int step) {
    static_assert(kSmoothingExponentStep == 0.25, "the table holds quarter powers of 10");
    static constexpr double kQuarterPowers[] = {1.0, 1.7782794100389228, 3.1622776601683795,
                                                5.6234132519034912};
    const int exponent = static_cast<int>(kLeastSmoothingExponent) + step / 4;
    double power = 1.0;
    for (int i = 0; i < std::abs(exponent); ++i)
        power *= 10.0;
    const double whole = exponent < 0 ? 1.0 / power : power;
    return whole * kQuarterPowers[step % 4];
}

// The thin-plate kernel r^2 log r, and its derivative by u (or v) over (u - ui).
double kernel(double r2) {
    return r2 > 0 ? 0.5 * r2 * exact_log(r2) : 0.0;
}
double kernel_slope(double r2) {
    return r2 > 0 ? exact_log(r2) + 1.0 : 0.0;
}

std::vector<double> spline_terms(const std::vector<CellPlace>& knots, double u, double v,
                                 Derivative d) {
    std::vector<double> terms;
    terms.reserve(knots.size() + 3);
    for (const CellPlace& k : knots) {
        const double du = u - u_of(k), dv = v - v_of(k);
        const double r2 = du * du + dv * dv;
        switch (d) {
            case Derivative::None:
                terms.push_back(kernel(r2));
                break;
            case Derivative::ByU:
                terms.push_back(du * kernel_slope(r2));
                break;
            case Derivative::ByV:
                terms.push_back(dv * kernel_slope(r2));
                break;
        }
    }
    const std::vector<double> linear = polynomial_terms(1, u, v, d);
    terms.insert(terms.end(), linear.begin(), linear.end());
    return terms;
}

std::vector<double> terms_at(const SurfaceFit& fit, const CellPlace& place, Derivative d) {
    return fit.kind == SurfaceKind::Polynomial
               ? polynomial_terms(fit.degree, u_of(place), v_of(place), d)
               : spline_terms(fit.knots, u_of(place), v_of(place), d);
}

// A fit as a linear smoother: coefficients = smoother * values; fitted values at the
// points = influence * values.
struct Trial {
    SurfaceFit fit;
    MatrixXd smoother;
    VectorXd fitted;
    VectorXd leverage;  // the influence matrix's diagonal
    double press = std::numeric_limits<double>::infinity();
};

void finish_trial(Trial& t, const std::vector<FitPoint>& points, const VectorXd& values) {
    const auto n = static_cast<Index>(points.size());
    const VectorXd coefficients = t.smoother * values;
    t.fit.coefficients.assign(coefficients.data(), coefficients.data() + coefficients.size());
    t.fit.chi_square = 0;
    t.press = 0;
    t.fit.residuals.clear();
    t.fit.loo_residuals.clear();
    t.fit.loo_standard_errors.clear();
    for (Index i = 0; i < n; ++i) {
        const FitPoint& p = points[static_cast<std::size_t>(i)];
        const double e = p.value - t.fitted(i);
        const double h = std::min(t.leverage(i), kMaxLeverage);
        const double z = e / p.standard_error;
        t.fit.chi_square += z * z;
        t.fit.residuals.push_back(e);
        t.fit.loo_residuals.push_back(e / (1.0 - h));
        t.fit.loo_standard_errors.push_back(p.standard_error / std::sqrt(1.0 - h));
        if (t.leverage(i) > kMaxLeverage) {
            t.press = std::numeric_limits<double>::infinity();
        } else if (std::isfinite(t.press)) {
            t.press += (z / (1.0 - h)) * (z / (1.0 - h));
        }
    }
    t.fit.effective_parameters = t.leverage.sum();
    t.fit.degrees_of_freedom = static_cast<double>(n) - t.fit.effective_parameters;
}

Trial polynomial_trial(const std::vector<FitPoint>& points, int degree) {
    const auto n = static_cast<Index>(points.size());
    const auto m = static_cast<Index>(term_count(degree));
    MatrixXd a(n, m);
    VectorXd values(n);
    VectorXd w(n);
    for (Index i = 0; i < n; ++i) {
        const FitPoint& p = points[static_cast<std::size_t>(i)];
        w(i) = 1.0 / p.standard_error;
        values(i) = p.value;
        const std::vector<double> terms =
            polynomial_terms(degree, u_of(p.place), v_of(p.place), Derivative::None);
        for (Index j = 0; j < m; ++j)
            a(i, j) = w(i) * terms[static_cast<std::size_t>(j)];
    }
    const Eigen::HouseholderQR<MatrixXd> qr(a);
    const MatrixXd q = qr.householderQ() * MatrixXd::Identity(n, m);
    const MatrixXd r = qr.matrixQR().topLeftCorner(m, m).triangularView<Eigen::Upper>();
    Trial t;
    t.fit.kind = SurfaceKind::Polynomial;
    t.fit.degree = degree;
    // coefficients = R^-1 Q' W values
    const MatrixXd r_inverse = r.triangularView<Eigen::Upper>().solve(MatrixXd::Identity(m, m));
    t.smoother = r_inverse * q.transpose() * w.asDiagonal();
    t.leverage = q.rowwise().squaredNorm();
    t.fitted = (a * (t.smoother * values)).cwiseQuotient(w);
    finish_trial(t, points, values);
    return t;
}

// The spline with smoothing `lambda`: (K + lambda D) c + P d = y, P' c = 0, with D the
// variances over their mean.
Trial spline_trial(const std::vector<FitPoint>& points, const MatrixXd& k, const MatrixXd& p,
                   const VectorXd& relative_variance, double lambda) {
    const auto n = static_cast<Index>(points.size());
    MatrixXd system = MatrixXd::Zero(n + 3, n + 3);
    system.topLeftCorner(n, n) = k;
    system.topLeftCorner(n, n).diagonal() += lambda * relative_variance;
    system.topRightCorner(n, 3) = p;
    system.bottomLeftCorner(3, n) = p.transpose();
    const Eigen::PartialPivLU<MatrixXd> lu(system);
    MatrixXd right = MatrixXd::Zero(n + 3, n);
    right.topRows(n) = MatrixXd::Identity(n, n);
    Trial t;
    t.fit.kind = SurfaceKind::ThinPlateSpline;
    t.fit.smoothing = lambda;
    for (const FitPoint& fp : points)
        t.fit.knots.push_back(fp.place);
    t.smoother = lu.solve(right);
    MatrixXd kp(n, n + 3);
    kp << k, p;
    const MatrixXd influence = kp * t.smoother;
    VectorXd values(n);
    for (Index i = 0; i < n; ++i)
        values(i) = points[static_cast<std::size_t>(i)].value;
    t.fitted = influence * values;
    t.leverage = influence.diagonal();
    finish_trial(t, points, values);
    return t;
}

// Generalised cross-validation: n * weighted residual sum of squares / (n - trace)^2.
double gcv(const Trial& t, std::size_t n) {
    const double left = static_cast<double>(n) - t.fit.effective_parameters;
    return left > 0 ? static_cast<double>(n) * t.fit.chi_square / (left * left)
                    : std::numeric_limits<double>::infinity();
}

Trial best_spline(const std::vector<FitPoint>& points) {
    const auto n = static_cast<Index>(points.size());
    MatrixXd k(n, n), p(n, 3);
    VectorXd variance(n);
    for (Index i = 0; i < n; ++i) {
        const CellPlace& a = points[static_cast<std::size_t>(i)].place;
        for (Index j = 0; j < n; ++j) {
            const CellPlace& b = points[static_cast<std::size_t>(j)].place;
            const double du = u_of(a) - u_of(b), dv = v_of(a) - v_of(b);
            k(i, j) = kernel(du * du + dv * dv);
        }
        p.row(i) << 1.0, u_of(a), v_of(a);
        const double se = points[static_cast<std::size_t>(i)].standard_error;
        variance(i) = se * se;
    }
    variance /= variance.mean();
    Trial best;
    double best_gcv = std::numeric_limits<double>::infinity();
    for (int step = 0; step < kSmoothingSteps; ++step) {
        const double lambda = smoothing_value(step);
        Trial t = spline_trial(points, k, p, variance, lambda);
        const double score = gcv(t, points.size());
        if (score < best_gcv) {
            best_gcv = score;
            best = std::move(t);
        }
    }
    return best;
}

}  // namespace

std::size_t term_count(int degree) {
    const auto d = static_cast<std::size_t>(degree);
    return (d + 1) * (d + 2) / 2;
}

std::vector<double> features(const SurfaceFit& fit, const CellPlace& place) {
    return terms_at(fit, place, Derivative::None);
}

std::vector<double> features_by_row(const SurfaceFit& fit, const CellPlace& place) {
    std::vector<double> d = terms_at(fit, place, Derivative::ByV);
    for (double& x : d)
        x *= -1.0 / kCoordinateScale;  // v runs against the row
    return d;
}

std::vector<double> features_by_column(const SurfaceFit& fit, const CellPlace& place) {
    std::vector<double> d = terms_at(fit, place, Derivative::ByU);
    for (double& x : d)
        x *= 1.0 / kCoordinateScale;
    return d;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

double covariance_form(const SurfaceFit& fit, const std::vector<double>& a,
                       const std::vector<double>& b) {
    const std::size_t m = a.size();
    double s = 0;
    for (std::size_t i = 0; i < m; ++i) {
        if (a[i] == 0) continue;
        const double* row = fit.covariance.data() + i * m;
        double sum = 0;
        for (std::size_t j = 0; j < m; ++j)
            sum += row[j] * b[j];
        s += a[i] * sum;
    }
    return s;
}

SurfaceFit fit_surface(const std::vector<FitPoint>& points) {
    // Blocking of the products for the same cache sizes everywhere: with the
    // machine's own, the sums of a product would be taken in another order on another
    // machine, and the matrix written would differ in its last digits.
    Eigen::setCpuCacheSizes(kL1CacheBytes, kL2CacheBytes, kL3CacheBytes);
    const std::size_t n = points.size();
    double weighted_squares = 0;
    for (const FitPoint& p : points) {
        const double z = p.value / p.standard_error;
        weighted_squares += z * z;
    }
    std::vector<Trial> trials;
    for (int degree = 0; degree <= kMaxDegree && term_count(degree) + 2 <= n; ++degree) {
        trials.push_back(polynomial_trial(points, degree));
    }
    if (trials.empty()) trials.push_back(polynomial_trial(points, 0));  // fewer than 3 points
    if (n >= 6) trials.push_back(best_spline(points));
    std::vector<double> press;
    for (const Trial& t : trials)
        press.push_back(t.press);
    const double least = *std::min_element(press.begin(), press.end());
    std::size_t chosen = 0;
    while (chosen + 1 < trials.size() &&
           !(trials[chosen].press <= least + kPressTolerance * weighted_squares)) {
        ++chosen;
    }
    Trial& t = trials[chosen];
    SurfaceFit fit = std::move(t.fit);
    fit.press = std::move(press);

    // Covariance of the coefficients: smoother x variances x smoother'.
    const double inflation =
        fit.degrees_of_freedom > 0.5 ? std::max(1.0, fit.chi_square / fit.degrees_of_freedom) : 1.0;
    VectorXd variance(static_cast<Index>(n));
    for (std::size_t i = 0; i < n; ++i) {
        variance(static_cast<Index>(i)) =
            inflation * points[i].standard_error * points[i].standard_error;
    }
    // Summed in a fixed order rather than by Eigen's product, whose blocking for the
    // machine's registers orders the sums differently on each platform.
    const auto m = static_cast<std::size_t>(t.smoother.rows());
    fit.covariance.assign(m * m, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            double sum = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const auto ki = static_cast<Index>(k);
                sum += t.smoother(static_cast<Index>(i), ki) * variance(ki) *
                       t.smoother(static_cast<Index>(j), ki);
            }
            fit.covariance[i * m + j] = sum;
            fit.covariance[j * m + i] = sum;
        }
    }
    return fit;
}

}  // namespace kalvenor::calibration
