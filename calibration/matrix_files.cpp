/*
 * Puts the result of a matrix build into text; it returns strings and writes no file itself.
 * matrix_file_texts makes the matrix, its uncertainty and the holes' table, the first two through
 * the same header and data-line functions, so that they differ only in the header's last line and
 * in the values. build_summary_text makes a readable report from the same result. Both describe
 * the fit and the normalisation through fit_text and normalisation_text, which keeps the files and
 * the summary in agreement.
 */
#include "calibration/matrix_files.hpp"

#include <algorithm>
#include <cstddef>

#include "calibration/hole_means.hpp"
#include "runtime/number_text.hpp"

namespace kalvenor::calibration {

namespace {

// Ends the lines of the three file texts; the summary uses a plain newline instead.
constexpr std::string_view kLineEnd = "\r\n";

std::string number(double value) {
    return shortest_text(value);
}

// Takes a fraction, not a percentage: 0.0123 becomes "1.23 %".
std::string percent(double fraction) {
    return fixed_text(100.0 * fraction, 2) + " %";
}

// The text in `what` says which values follow, and is all that differs between the headers of the
// matrix and its uncertainty. The format has six header lines, so a line added or dropped here
// would move the start of the data.
std::string header_lines(const BuildMatrixResult& r, const BuildInputs& in, std::string_view what) {
    std::string text;
    text += "Calibration data file: " + in.calibration_name + "; SHA-256 " + in.calibration_sha256 +
            std::string(kLineEnd);
    text +=
        "Doses table: " + in.doses_name + "; SHA-256 " + in.doses_sha256 + std::string(kLineEnd);
    text += "Grains used: " + std::to_string(r.grains_used) + " in " +
            std::to_string(r.holes_fitted) + " holes; " + std::to_string(r.grains_set_aside) +
            " set aside as outliers" + std::string(kLineEnd);
    text += "Normalisation: " + normalisation_text(r.normalisation) + std::string(kLineEnd);
    text += "Fit: " + fit_text(r) + std::string(kLineEnd);
    text += "Made by Kalvenor " + in.version + " build-matrix: " + std::string(what) +
            std::string(kLineEnd);
    return text;
}

// Cells within the grain grid's reach: those the surface does not extrapolate to.
bool within_grid(int row, int column) {
    const CellPlace p{.row = static_cast<double>(row), .column = static_cast<double>(column)};
    // A cell counts as inside when within_reach gives its place back unchanged, so the exact
    // comparison of doubles below is intended.
    const CellPlace near = within_reach(p);
    return near.row == p.row && near.column == p.column;
}

}  // namespace

std::string matrix_data_lines(const CorrectionMatrix& values) {
    std::string text;
    // An estimate of 20 characters a value, 119 x 119 x 20 = 283220 bytes, which spares repeated
    // reallocation; the text may still turn out longer or shorter.
    text.reserve(static_cast<std::size_t>(kMatrixSize) * kMatrixSize * 20);
    for (std::size_t r = 0; r < values.size(); ++r) {
        text += "row " + std::to_string(r) + ",";
        for (const double v : values[r]) {
            text += number(v);
            text += ',';
        }
        text += kLineEnd;
    }
    return text;
}

std::string fit_text(const BuildMatrixResult& r) {
    const std::string weighting =
        r.weighted ? "weighted by the grains' standard errors" : "unweighted";
    if (r.fit.kind == SurfaceKind::ThinPlateSpline) {
        return "thin-plate spline, smoothing " + general_text(r.fit.smoothing, 2) +
               " chosen by generalised cross-validation (" +
               fixed_text(r.fit.effective_parameters, 1) +
               " effective parameters), preferred to polynomials by leave-one-out "
               "cross-validation; " +
               weighting;
    }
    // The number of terms follows from the degree: degree 2 has 3 x 4 / 2 = 6.
    return "polynomial surface of degree " + std::to_string(r.fit.degree) + " (" +
           std::to_string(term_count(r.fit.degree)) +
           " terms) chosen by leave-one-out cross-validation; " + weighting;
}

std::string normalisation_text(const Normalisation& n) {
    // No diameter means the mean was taken over the holes. The hole pitch is stated only with a
    // circle.
    if (!n.circle_diameter_mm) return "mean dose rate over the 100 holes of the grain grid";
    return "mean dose rate over a circle of " + general_text(*n.circle_diameter_mm, 6) +
           " mm diameter about the disc centre (hole pitch " + general_text(n.hole_pitch_mm, 6) +
           " mm)";
}

MatrixFileTexts matrix_file_texts(const BuildMatrixResult& r, const BuildInputs& in) {
    MatrixFileTexts t;
    t.matrix = header_lines(r, in, "correction factors") + matrix_data_lines(r.factors);
    t.uncertainty = header_lines(r, in, "standard uncertainty of each correction factor") +
                    matrix_data_lines(r.uncertainty);
    // Ten columns; the rows below must fill them in this order.
    t.holes =
        "hole,grains_used,grains_set_aside,row,column,mean_rate,standard_error,fitted_factor,"
        "residual,loo_residual" +
        std::string(kLineEnd);
    for (const HoleResult& h : r.holes) {
        t.holes += std::to_string(h.hole) + "," + std::to_string(h.mean.used) + "," +
                   std::to_string(h.mean.set_aside);
        if (h.mean.used == 0) {
            // Seven empty fields stand in for the seven values of the other branch, so the row
            // keeps its ten columns. A hole without grains is still listed, but its zeros are not
            // written as if they were measured.
            t.holes += ",,,,,,,";
        } else {
            for (const double v :
                 {h.mean.place.row, h.mean.place.column, h.mean.mean, h.mean.standard_error,
                  h.fitted_factor, h.residual, h.loo_residual}) {
                t.holes += "," + number(v);
            }
        }
        t.holes += kLineEnd;
    }
    return t;
}

std::string build_summary_text(const BuildMatrixResult& r, const BuildInputs& in) {
    std::string s;
    s += "Doses table: " + std::to_string(in.rows_read) + " rows; " +
         std::to_string(r.grains_used + r.grains_set_aside) + " grains found in the data file";
    // The index is cast back to LeftOut, so the counts must follow the enum's order. Reasons with
    // a count of zero are passed over; the others continue the first line, which ends only after
    // the loop.
    for (std::size_t i = 0; i < in.left_out.size(); ++i) {
        if (in.left_out[i] == 0) continue;
        s += "; left out, " + std::string(left_out_text(static_cast<LeftOut>(i))) + ": " +
             std::to_string(in.left_out[i]);
    }
    s += "\n";
    // The 5 in this text repeats kOutlierScatters, so the two have to change together.
    s += "Grains used: " + std::to_string(r.grains_used) + " in " + std::to_string(r.holes_fitted) +
         " holes; set aside as outliers (more than 5 robust " +
         "scatters from the median of the others in their hole): " +
         std::to_string(r.grains_set_aside) + "\n";
    s += "Fit: " + fit_text(r) + "\n";
    s += "Fit residual spread: " + fixed_text(r.fit_spread, 2) +
         " times the holes' standard errors (1 is as close as the grains' scatter allows); "
         "grains' scatter " +
         percent(r.grain_scatter) + " of the rate per grain\n";
    s += "Leave-one-out residuals: root mean square " + fixed_text(r.loo_spread, 2) +
         " times their stated uncertainty (near 1 when the stated uncertainties are honest)\n";
    s += "Normalisation: " + normalisation_text(r.normalisation) + "\n";
    if (r.circle_to_holes_ratio) {
        s += "Mean dose rate over the circle / over the 100 holes: " +
             fixed_text(*r.circle_to_holes_ratio, 5) + "\n";
    }
    double low = 2, high = 0, largest_uncertainty = 0;
    for (int row = 0; row < kMatrixSize; ++row) {
        for (int column = 0; column < kMatrixSize; ++column) {
            // Outside the grid the surface is extrapolated, and its values there would distort the
            // range and the largest uncertainty quoted. The matrix texts still hold those cells.
            if (!within_grid(row, column)) continue;
            const double f =
                r.factors[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            low = std::min(low, f);
            high = std::max(high, f);
            largest_uncertainty = std::max(
                largest_uncertainty,
                r.uncertainty[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
        }
    }
    s += "Factors over the grain grid: " + fixed_text(low, 4) + " to " + fixed_text(high, 4) +
         "; largest standard uncertainty there " + fixed_text(largest_uncertainty, 4) + "\n";
    // This line appears only when the result holds a dose rate. The statistical and systematic
    // parts are given separately, not combined into one figure.
    if (r.dose_rate) {
        s +=
            "Source dose rate over the normalisation area: " + general_text(r.dose_rate->value, 5) +
            " Gy per unit of the dose field; standard uncertainty " +
            general_text(r.dose_rate->statistical, 2) + " statistical, " +
            general_text(r.dose_rate->systematic, 2) + " systematic (from the gamma dose)\n";
    }
    return s;
}

}  // namespace kalvenor::calibration
