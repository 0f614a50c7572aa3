#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "calibration/build_matrix.hpp"
#include "calibration/matrix_files.hpp"
#include "calibration_fixture.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::calibration {
namespace {

using demo::CalibrationField;
using demo::FieldKind;

// Cells the grain grid reaches: rows and columns 24 to 94.
bool in_grid(int row, int column) {
    const CellPlace p{.row = static_cast<double>(row), .column = static_cast<double>(column)};
    const CellPlace near = within_reach(p);
    return near.row == p.row && near.column == p.column;
}

// The true factor: the field over its mean at the 100 holes.
double true_factor(const CalibrationField& field, int row, int column) {
    double mean = 0;
    for (int g = 1; g <= kHoles; ++g)
        mean += demo::field_rate(field, nominal_hole_place(g));
    mean /= kHoles;
    return demo::field_rate(field, CellPlace{.row = static_cast<double>(row),
                                             .column = static_cast<double>(column)}) /
           mean;
}

struct Comparison {
    double largest_relative = 0;  // |built / true - 1|
    double rms_relative = 0;
    double rms_z = 0;             // of (built - true) / stated uncertainty
    double mean_uncertainty = 0;  // stated, relative
};

Comparison compare(const BuildMatrixResult& r, const CalibrationField& field) {
    Comparison c;
    int n = 0;
    for (int row = 0; row < kMatrixSize; ++row) {
        for (int column = 0; column < kMatrixSize; ++column) {
            if (!in_grid(row, column)) continue;
            const double truth = true_factor(field, row, column);
            const double built =
                r.factors[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            const double u =
                r.uncertainty[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            const double e = built / truth - 1.0;
            c.largest_relative = std::max(c.largest_relative, std::abs(e));
            c.rms_relative += e * e;
            // Where the factor is 1 by definition (a linear surface at the holes' centre)
            // both its error and its uncertainty vanish but for rounding.
            const double z = std::abs(built - truth) < 1e-12 ? 0 : (built - truth) / u;
            c.rms_z += z * z;
            c.mean_uncertainty += u / truth;
            ++n;
        }
    }
    c.rms_relative = std::sqrt(c.rms_relative / n);
    c.rms_z = std::sqrt(c.rms_z / n);
    c.mean_uncertainty /= n;
    return c;
}

TEST(BuildMatrix, NoiseFreeFieldsComeBack) {
    struct Case {
        const char* name;
        CalibrationField field;
        double tolerance;
        std::uint16_t version;
    };
    const Case cases[] = {
        {"uniform", {}, 1e-9, 8},
        {"linear", {.kind = FieldKind::Linear, .amount = 0.04}, 1e-9, 4},
        {"linear, steep", {.kind = FieldKind::Linear, .amount = -0.09}, 1e-9, 7},
        {"quadratic", {.kind = FieldKind::Quadratic, .amount = 0.15}, 5e-3, 8},
        {"radial", {.kind = FieldKind::Radial, .amount = -0.25}, 5e-3, 8},
        {"bump 2 mm", {.kind = FieldKind::Bump, .amount = 0.05, .width_mm = 2.0}, 5e-3, 8},
    };
    for (const Case& c : cases) {
        const BuildMatrixResult r = build_matrix(
            test::grains_of(
                test::measure({.field = c.field, .scatter = 0, .discs = 3, .version = c.version})),
            {});
        const Comparison cmp = compare(r, c.field);
        EXPECT_LT(cmp.largest_relative, c.tolerance) << c.name << ", degree " << r.fit.degree;
        EXPECT_EQ(r.grains_used, 300u) << c.name;
    }
}

// 7 % scatter per grain, 10 discs: within 1.5 % RMS, and the stated uncertainties
// neither too small (errors over them near 1) nor inflated.
TEST(BuildMatrix, NoisyFieldsWithHonestUncertainties) {
    const CalibrationField fields[] = {
        {},
        {.kind = FieldKind::Linear, .amount = 0.05},
        {.kind = FieldKind::Radial, .amount = -0.2},
        {.kind = FieldKind::Quadratic, .amount = 0.15},
    };
    double z_squares = 0;
    double loo_squares = 0;
    int runs = 0;
    for (const CalibrationField& field : fields) {
        for (const std::uint64_t seed : {1u, 2u, 3u}) {
            const BuildMatrixResult r = build_matrix(
                test::grains_of(
                    test::measure({.field = field, .scatter = 0.07, .discs = 10, .seed = seed})),
                {});
            const Comparison cmp = compare(r, field);
            EXPECT_LT(cmp.rms_relative, 0.015) << static_cast<int>(field.kind) << " seed " << seed;
            EXPECT_LT(cmp.mean_uncertainty, 0.01)
                << static_cast<int>(field.kind) << " seed " << seed;
            EXPECT_LT(cmp.rms_z, 3.0) << static_cast<int>(field.kind) << " seed " << seed;
            z_squares += cmp.rms_z * cmp.rms_z;
            loo_squares += r.loo_spread * r.loo_spread;
            ++runs;
            // What a reader of the log wants to see: how honest each build was.
            std::cout << "field " << static_cast<int>(field.kind) << " seed " << seed
                      << ": RMS (built - true) / stated uncertainty " << cmp.rms_z
                      << ", RMS leave-one-out residual / its uncertainty " << r.loo_spread
                      << ", RMS relative error " << cmp.rms_relative << '\n';
        }
    }
    const double rms_z = std::sqrt(z_squares / runs);
    EXPECT_GT(rms_z, 0.4);
    EXPECT_LT(rms_z, 1.6);
    // The holes' own errors are honest here (the scatter is known), so the
    // leave-one-out check the summary prints must come out near 1.
    const double rms_loo = std::sqrt(loo_squares / runs);
    EXPECT_GT(rms_loo, 0.7);
    EXPECT_LT(rms_loo, 1.4);
}

// Holes without grains are left out of the fit, not read as zero.
TEST(BuildMatrix, MissingHoles) {
    const CalibrationField field{.kind = FieldKind::Linear, .amount = 0.05};
    const test::Measurement m = test::measure({.field = field, .scatter = 0, .discs = 2});
    std::string doses;
    std::size_t start = 0;
    int line = 0;
    while (start < m.doses.size()) {
        const std::size_t end = m.doses.find('\n', start) + 1;
        const std::string row = m.doses.substr(start, end - start);
        // Leave out holes 1-10 and 45 on every disc.
        const int grain = line == 0 ? 0 : std::stoi(row.substr(row.find(',') + 1));
        if (line == 0 || !(grain <= 10 || grain == 45)) doses += row;
        start = end;
        ++line;
    }
    const BuildMatrixResult r = build_matrix(test::grains_of(m.binfile, doses), {});
    EXPECT_EQ(r.holes_fitted, 89u);
    EXPECT_EQ(r.holes[44].mean.used, 0u);
    EXPECT_LT(compare(r, field).largest_relative, 1e-9);

    // Two holes are too few for any surface.
    EXPECT_THROW(build_matrix(test::grains_of(m.binfile, "POS,GRAIN,DE\n1,1,10\n1,2,10\n"), {}),
                 RunError);
}

// A radial field's mean over a circle against the holes' mean, worked out by hand:
// 1 + A r^2 / rc^2 averages to 1 + A R^2 / (2 rc^2) over a circle of radius R. (Not to
// rounding: a hole's mean rate is taken at its grains' mean place, which for a curved
// field differs by a few parts in a million.)
TEST(BuildMatrix, CircleNormalisationRatio) {
    const double a = -0.3;
    const double rc2 = 2 * 2.7 * 2.7;
    const double holes_mean_r2 = 2 * 0.36 * 8.25;  // x^2 + y^2 over the 10 x 10 grid
    const CalibrationField field{.kind = FieldKind::Radial, .amount = a};
    const std::vector<CalibrationGrain> grains =
        test::grains_of(test::measure({.field = field, .scatter = 0, .discs = 2}));
    for (const double diameter : {2.0, 4.5, 6.0}) {
        const double radius = diameter / 2;
        const BuildMatrixResult r =
            build_matrix(grains, {.normalisation = {.circle_diameter_mm = diameter}});
        const double circle = 1 + a * radius * radius / 2 / rc2;
        const double holes = 1 + a * holes_mean_r2 / rc2;
        ASSERT_TRUE(r.circle_to_holes_ratio);
        EXPECT_NEAR(*r.circle_to_holes_ratio, circle / holes, 1e-5) << diameter;
        // The factor at the centre is 1 over the circle's mean.
        EXPECT_NEAR(r.factors[59][59], 1.0 / circle, 1e-5) << diameter;
    }
    // With a pitch of 0.3 mm the same circle covers twice as many cells.
    const BuildMatrixResult half_pitch =
        build_matrix(grains, {.normalisation = {.circle_diameter_mm = 2.5, .hole_pitch_mm = 0.3}});
    EXPECT_NEAR(*half_pitch.circle_to_holes_ratio,
                (1 + a * 2.5 * 2.5 / 2 / rc2) / (1 + a * holes_mean_r2 / rc2), 1e-5);
}

TEST(BuildMatrix, ExtrapolationRuleAndItsUncertainty) {
    const CalibrationField field{.kind = FieldKind::Linear, .amount = 0.05};
    const BuildMatrixResult r = build_matrix(
        test::grains_of(test::measure({.field = field, .scatter = 0.07, .discs = 4})), {});
    // Beyond the reach the factor stays at the edge's, and is less certain the farther out.
    EXPECT_EQ(r.factors[59][0], r.factors[59][10]);
    EXPECT_EQ(r.factors[59][10], r.factors[59][23]);
    EXPECT_GT(r.uncertainty[59][0], r.uncertainty[59][10]);
    EXPECT_GT(r.uncertainty[59][10], r.uncertainty[59][24]);
    EXPECT_GT(r.uncertainty[0][0], r.uncertainty[59][0]);
}

TEST(BuildMatrix, OutliersAreSetAside) {
    const test::Measurement m = test::measure({.scatter = 0.05, .discs = 6});
    // Grain 37 of position 2 read ten times too low a dose.
    std::string doses = m.doses;
    const std::string row = "\n2,37,";
    const std::size_t at = doses.find(row) + row.size();
    const std::size_t end = doses.find(',', at);
    doses.replace(at, end - at, std::to_string(std::stod(doses.substr(at, end - at)) / 10));
    const BuildMatrixResult r = build_matrix(test::grains_of(m.binfile, doses), {});
    EXPECT_EQ(r.grains_set_aside, 1u);
    EXPECT_EQ(r.holes[36].mean.set_aside, 1u);
    EXPECT_EQ(r.holes[36].mean.used, 5u);
    EXPECT_NEAR(r.holes[36].mean.mean, 1.0, 0.1);
}

TEST(BuildMatrix, GammaDoseGivesTheDoseRate) {
    // De of 100 s where the rate is 1; 50 Gy given: 0.5 Gy/s over the holes.
    const BuildMatrixResult r =
        build_matrix(test::grains_of(test::measure({.scatter = 0, .discs = 2})),
                     {.gamma_dose = GammaDose{.gray = 50, .standard_uncertainty = 1}});
    ASSERT_TRUE(r.dose_rate);
    EXPECT_NEAR(r.dose_rate->value, 0.5, 1e-12);
    EXPECT_NEAR(r.dose_rate->systematic, 0.01, 1e-12);
    EXPECT_LT(r.dose_rate->statistical, 1e-6);
}

// The matrix file reads back to the very cells built, in every form the reader takes.
TEST(BuildMatrix, WrittenMatrixReadsBack) {
    const BuildMatrixResult r = build_matrix(
        test::grains_of(test::measure(
            {.field = {.kind = FieldKind::Bump, .amount = 0.1}, .scatter = 0.07, .discs = 5})),
        {});
    const MatrixFileTexts texts = matrix_file_texts(r, {.calibration_name = "cal.binx",
                                                        .calibration_sha256 = "ab",
                                                        .doses_name = "de.csv",
                                                        .doses_sha256 = "cd",
                                                        .version = "9.9"});
    EXPECT_EQ(parse_correction_matrix(texts.matrix, U'.'), r.factors);
    EXPECT_EQ(parse_correction_matrix(texts.matrix, U','), r.factors);
    EXPECT_EQ(parse_correction_matrix(texts.uncertainty, U'.'), r.uncertainty);
    EXPECT_TRUE(texts.matrix.starts_with("Calibration data file: cal.binx; SHA-256 ab\r\n"));
    EXPECT_NE(texts.matrix.find("Made by Kalvenor 9.9"), std::string::npos);
    // A header row and one line per hole.
    EXPECT_EQ(std::count(texts.holes.begin(), texts.holes.end(), '\n'), 101);
}

}  // namespace
}  // namespace kalvenor::calibration
