#include "calibration/check_matrix.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>

#include "calibration/calibration_messages.hpp"
#include "runtime/number_text.hpp"
#include "runtime/rounding.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::calibration {

namespace {

constexpr double kCentreCell = 59.0;
constexpr double kCellsPerMm = 63.78 / 9.0 / 0.6;
// The corner holes' distance from the centre, in mm: 4.5 pitches along each axis.
constexpr double kCornerRadiusMm = 4.5 * 0.6 * 1.4142135623730951;
constexpr std::uint64_t kPermutationSeed = 0x4B616C76656E6F72ULL;

std::size_t index(int i) {
    return static_cast<std::size_t>(i);
}

// SplitMix64: the permutations are the same on every build.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  private:
    std::uint64_t state_;
};

double factor_under(const CorrectionMatrix& matrix, const CellPlace& place) {
    const auto cell = [](double x) {
        return static_cast<std::size_t>(std::clamp(round_to_int32(x), 0, kMatrixSize - 1));
    };
    return matrix[cell(place.row)][cell(place.column)];
}

std::vector<CalibrationGrain> corrected_grains(const CorrectionMatrix& matrix,
                                               const std::vector<CalibrationGrain>& grains) {
    std::vector<CalibrationGrain> out = grains;
    for (CalibrationGrain& g : out) {
        const double f = factor_under(matrix, g.place);
        g.de *= f;
        if (g.de_error) *g.de_error *= f;
    }
    return out;
}

struct Spread {
    double mean = 0;
    double chi_square = 0;
    std::size_t holes = 0;
};

Spread spread_of(const HoleMeans& means) {
    Spread s;
    double sum = 0, weights = 0;
    for (const HoleMean& h : means.holes) {
        if (h.used == 0 || !(h.standard_error > 0)) continue;
        const double w = 1.0 / (h.standard_error * h.standard_error);
        sum += w * h.mean;
        weights += w;
        ++s.holes;
    }
    if (weights == 0) return s;
    s.mean = sum / weights;
    for (const HoleMean& h : means.holes) {
        if (h.used == 0 || !(h.standard_error > 0)) continue;
        const double z = (h.mean - s.mean) / h.standard_error;
        s.chi_square += z * z;
    }
    return s;
}

double two_sided_p(double estimate, double standard_error) {
    if (!(standard_error > 0)) return 1.0;
    return std::erfc(std::abs(estimate / standard_error) / std::sqrt(2.0));
}

void fit_trends(CheckResult& r, double overall) {
    std::vector<const HoleMean*> used;
    for (const HoleMean& h : r.holes.holes) {
        if (h.used > 0 && h.standard_error > 0) used.push_back(&h);
    }
    if (used.size() < 5) return;
    const auto n = static_cast<Eigen::Index>(used.size());
    Eigen::MatrixXd a(n, 4);
    Eigen::VectorXd b(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const HoleMean& h = *used[static_cast<std::size_t>(i)];
        const double w = 1.0 / h.standard_error;
        const double x = (h.place.column - kCentreCell) / kCellsPerMm;
        const double y = (kCentreCell - h.place.row) / kCellsPerMm;
        a.row(i) << w, w * x, w * y, w * (x * x + y * y);
        b(i) = w * h.mean / overall;
    }
    const Eigen::MatrixXd normal = a.transpose() * a;
    const Eigen::LDLT<Eigen::MatrixXd> ldlt(normal);
    const Eigen::VectorXd beta = ldlt.solve(a.transpose() * b);
    const Eigen::MatrixXd covariance = ldlt.solve(Eigen::MatrixXd::Identity(4, 4));
    const auto trend = [&](Eigen::Index k, double scale) {
        const double estimate = beta(k) * scale;
        const double se = std::sqrt(std::max(covariance(k, k), 0.0)) * std::abs(scale);
        return Trend{.estimate = estimate, .standard_error = se, .p = two_sided_p(estimate, se)};
    };
    r.slope_x = trend(1, 1.0);
    r.slope_y = trend(2, 1.0);
    r.radial = trend(3, kCornerRadiusMm * kCornerRadiusMm);
}

double morans_i(const std::vector<int>& holes, const std::vector<double>& values) {
    // Rook neighbours on the 10 x 10 grid, among the holes present.
    std::array<int, kHoles> at{};
    at.fill(-1);
    for (std::size_t i = 0; i < holes.size(); ++i)
        at[index(holes[i])] = static_cast<int>(i);
    double mean = 0;
    for (const double v : values)
        mean += v;
    mean /= static_cast<double>(values.size());
    double cross = 0, squares = 0, links = 0;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const int h = holes[i];
        const double zi = values[i] - mean;
        squares += zi * zi;
        const int row = h / 10, column = h % 10;
        const std::array<std::array<int, 2>, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
        for (const auto& [dr, dc] : steps) {
            const int nr = row + dr, nc = column + dc;
            if (nr < 0 || nr > 9 || nc < 0 || nc > 9) continue;
            const int j = at[index(nr * 10 + nc)];
            if (j < 0) continue;
            cross += zi * (values[static_cast<std::size_t>(j)] - mean);
            links += 1;
        }
    }
    if (links == 0 || squares == 0) return 0;
    return static_cast<double>(values.size()) / links * cross / squares;
}

void test_clustering(CheckResult& r) {
    std::vector<int> holes;
    std::vector<double> values;
    for (int h = 0; h < kHoles; ++h) {
        const HoleMean& m = r.holes.holes[index(h)];
        if (m.used == 0) continue;
        holes.push_back(h);
        values.push_back(m.mean);
    }
    r.morans_expected = -1.0 / static_cast<double>(values.size() - 1);
    r.morans_i = morans_i(holes, values);
    Random random(kPermutationSeed);
    int at_least = 0;
    std::vector<double> shuffled = values;
    for (int k = 0; k < kPermutations; ++k) {
        for (std::size_t i = shuffled.size() - 1; i > 0; --i) {
            std::swap(shuffled[i], shuffled[random.below(i + 1)]);
        }
        if (morans_i(holes, shuffled) >= r.morans_i) ++at_least;
    }
    r.morans_p = (at_least + 1.0) / (kPermutations + 1.0);
}

std::string p_text(double p) {
    return p < 1e-4 ? "< 0.0001" : fixed_text(p, 4);
}

std::string percent(double fraction) {
    return fixed_text(100.0 * fraction, 2) + " %";
}

}  // namespace

CorrectionMatrix oriented(const CorrectionMatrix& m, Orientation o) {
    constexpr int last = kMatrixSize - 1;
    CorrectionMatrix out{};
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            int sr = r, sc = c;  // the source cell of (r, c)
            switch (o) {
                case Orientation::AsIs:
                    break;
                case Orientation::TurnedQuarterClockwise:
                    sr = last - c, sc = r;
                    break;
                case Orientation::TurnedHalf:
                    sr = last - r, sc = last - c;
                    break;
                case Orientation::TurnedQuarterAnticlockwise:
                    sr = c, sc = last - r;
                    break;
                case Orientation::MirroredLeftRight:
                    sc = last - c;
                    break;
                case Orientation::MirroredTopBottom:
                    sr = last - r;
                    break;
                case Orientation::RowsAsColumns:
                    sr = c, sc = r;
                    break;
                case Orientation::RowsAsColumnsReversed:
                    sr = last - c, sc = last - r;
                    break;
            }
            out[index(r)][index(c)] = m[index(sr)][index(sc)];
        }
    }
    return out;
}

std::string_view orientation_text(Orientation o) {
    switch (o) {
        case Orientation::AsIs:
            return "as it is";
        case Orientation::TurnedQuarterClockwise:
            return "turned a quarter clockwise";
        case Orientation::TurnedHalf:
            return "turned half round";
        case Orientation::TurnedQuarterAnticlockwise:
            return "turned a quarter anticlockwise";
        case Orientation::MirroredLeftRight:
            return "mirrored left to right";
        case Orientation::MirroredTopBottom:
            return "mirrored top to bottom";
        case Orientation::RowsAsColumns:
            return "with rows and columns swapped";
        case Orientation::RowsAsColumnsReversed:
            break;
    }
    return "with rows and columns swapped across the other diagonal";
}

CheckResult check_matrix(const CorrectionMatrix& matrix,
                         const std::vector<CalibrationGrain>& grains) {
    CheckResult r;
    for (const CalibrationGrain& g : grains) {
        const double f = factor_under(matrix, g.place);
        r.grains.push_back(GrainCheck{.line = g.line,
                                      .position = g.position,
                                      .grain = g.grain,
                                      .de = g.de,
                                      .factor = f,
                                      .corrected = g.de * f});
    }
    r.holes = hole_means(corrected_grains(matrix, grains));
    const Spread spread = spread_of(r.holes);
    if (spread.holes < 3) fail(FailureCode::TooFewHoles, msg::kTooFewHoles);
    r.holes_used = spread.holes;
    for (HoleMean& h : r.holes.holes) {
        h.mean /= spread.mean;
        h.standard_error /= spread.mean;
    }
    r.chi_square = spread.chi_square;
    r.degrees_of_freedom = spread.holes - 1;
    const boost::math::chi_squared distribution(static_cast<double>(r.degrees_of_freedom));
    r.spread_p = boost::math::cdf(boost::math::complement(distribution, r.chi_square));
    fit_trends(r, 1.0);
    test_clustering(r);

    for (std::size_t o = 0; o < kOrientations; ++o) {
        const auto orientation = static_cast<Orientation>(o);
        r.orientation_chi_square[o] =
            o == 0 ? r.chi_square
                   : spread_of(hole_means(corrected_grains(oriented(matrix, orientation), grains)))
                         .chi_square;
    }
    const double own = r.chi_square;
    const double margin = 4.0 * std::sqrt(2.0 * static_cast<double>(r.degrees_of_freedom));
    for (std::size_t o = 1; o < kOrientations; ++o) {
        const double other = r.orientation_chi_square[o];
        if (other < own / 2.0 && own - other > margin &&
            (!r.better_orientation ||
             other < r.orientation_chi_square[static_cast<std::size_t>(*r.better_orientation)])) {
            r.better_orientation = static_cast<Orientation>(o);
        }
    }
    r.significant = r.spread_p < kSignificance || r.slope_x.p < kSignificance ||
                    r.slope_y.p < kSignificance || r.radial.p < kSignificance ||
                    r.morans_p < kSignificance;
    return r;
}

std::string verdict_text(const CheckResult& r) {
    std::string text;
    if (!r.significant) {
        text =
            "Verdict: the matrix explains the calibration measurement; no significant "
            "structure is left";
    } else {
        std::vector<std::string> found;
        if (r.spread_p < kSignificance) found.push_back("spread beyond the grains' scatter");
        if (r.slope_x.p < kSignificance || r.slope_y.p < kSignificance) {
            found.push_back("a linear trend");
        }
        if (r.radial.p < kSignificance) found.push_back("a radial trend");
        if (r.morans_p < kSignificance) found.push_back("clustering of the holes (Moran's I)");
        text = "Verdict: the matrix leaves significant structure: ";
        for (std::size_t i = 0; i < found.size(); ++i)
            text += (i ? ", " : "") + found[i];
    }
    if (r.better_orientation) {
        text += "; the matrix " + std::string(orientation_text(*r.better_orientation)) +
                " explains the data clearly better";
    }
    return text + "\n";
}

std::string grain_table_text(const CheckResult& r) {
    std::string text = "line,position,grain,de,factor,de_times_factor\n";
    for (const GrainCheck& g : r.grains) {
        text += std::to_string(g.line) + "," + std::to_string(g.position) + "," +
                std::to_string(g.grain) + "," + shortest_text(g.de) + "," +
                shortest_text(g.factor) + "," + shortest_text(g.corrected) + "\n";
    }
    return text;
}

std::string check_output_text(const CheckResult& r) {
    return "Grains: " + grain_table_text(r) + check_report_text(r);
}

std::string check_report_text(const CheckResult& r) {
    std::string s = "Holes: hole,grains_used,grains_set_aside,mean_corrected_rate,standard_error\n";
    for (int h = 0; h < kHoles; ++h) {
        const HoleMean& m = r.holes.holes[index(h)];
        s += std::to_string(h + 1) + "," + std::to_string(m.used) + "," +
             std::to_string(m.set_aside);
        if (m.used > 0) s += "," + fixed_text(m.mean, 5) + "," + fixed_text(m.standard_error, 5);
        s += "\n";
    }
    s += "Grains used: " + std::to_string(r.holes.grains_used) + " in " +
         std::to_string(r.holes_used) +
         " holes; set aside as outliers: " + std::to_string(r.holes.grains_set_aside) +
         "; grains' scatter " + percent(r.holes.grain_scatter) + " of the rate per grain\n";
    s += "Leftover spread of the hole means: chi-square " + fixed_text(r.chi_square, 1) + " on " +
         std::to_string(r.degrees_of_freedom) + " degrees of freedom (" +
         fixed_text(std::sqrt(r.chi_square / static_cast<double>(r.degrees_of_freedom)), 2) +
         " times the grains' scatter), p = " + p_text(r.spread_p) + "\n";
    s += "Linear trend left: " + percent(r.slope_x.estimate) +
         " per mm along x (p = " + p_text(r.slope_x.p) + "), " + percent(r.slope_y.estimate) +
         " per mm along y (p = " + p_text(r.slope_y.p) + ")\n";
    s += "Radial trend left: " + percent(r.radial.estimate) +
         " from the centre to a corner hole (p = " + p_text(r.radial.p) + ")\n";
    s += "Moran's I of the hole means (rook neighbours): " + fixed_text(r.morans_i, 3) +
         " (expected " + fixed_text(r.morans_expected, 3) +
         " without structure), p = " + p_text(r.morans_p) + " from " +
         std::to_string(kPermutations) + " permutations\n";
    s += "Chi-square of the matrix turned or mirrored:";
    for (std::size_t o = 1; o < kOrientations; ++o) {
        s += std::string(o > 1 ? ";" : "") + " " +
             std::string(orientation_text(static_cast<Orientation>(o))) + " " +
             fixed_text(r.orientation_chi_square[o], 1);
    }
    s += "\n";
    return s + verdict_text(r);
}

}  // namespace kalvenor::calibration
