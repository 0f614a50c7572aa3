/*
 * Runs check_matrix on synthetic grains whose dose-rate field is known in advance. A field is
 * turned into grains by measure and grains_of, and true_matrix works out from the same field the
 * matrix that should explain them. The right matrix and one built from the grains must pass.
 * Turned, mirrored and all-ones matrices must be flagged, along with the kind of pattern they
 * leave behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "calibration/build_matrix.hpp"
#include "calibration/check_matrix.hpp"
#include "calibration_fixture.hpp"

namespace kalvenor::calibration {
namespace {

using demo::CalibrationField;
using demo::FieldKind;

// The true matrix of a field: its rate over the mean at the 100 holes.
CorrectionMatrix true_matrix(const CalibrationField& field) {
    double mean = 0;
    for (int g = 1; g <= kHoles; ++g)
        mean += demo::field_rate(field, nominal_hole_place(g));
    mean /= kHoles;
    CorrectionMatrix m{};
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            // Each cell is relative to the mean over the holes, so a place with 1.03 times the
            // mean rate gets 1.03, whatever the unit of the rate.
            m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                demo::field_rate(
                    field, {.row = static_cast<double>(r), .column = static_cast<double>(c)}) /
                mean;
        }
    }
    return m;
}

// All ones claims the same rate everywhere, so the field's whole pattern is left over for the
// check to find.
CorrectionMatrix uniform_matrix() {
    CorrectionMatrix m{};
    for (auto& row : m)
        row.fill(1.0);
    return m;
}

const CalibrationField kField{.kind = FieldKind::Linear, .amount = 0.06};

TEST(CheckMatrix, RightMatrixPasses) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        const std::vector<CalibrationGrain> grains = test::grains_of(
            test::measure({.field = kField, .scatter = 0.07, .discs = 10, .seed = seed}));
        // The list holds its own copies of both matrices, so they outlive the temporary result of
        // build_matrix for the whole loop.
        for (const CorrectionMatrix& m : {true_matrix(kField), build_matrix(grains, {}).factors}) {
            const CheckResult r = check_matrix(m, grains);
            EXPECT_FALSE(r.significant) << seed << "\n" << check_report_text(r);
            EXPECT_FALSE(r.better_orientation) << seed;
            // 10 discs of 100 holes give 1000 grains, so none may be dropped.
            EXPECT_EQ(r.grains.size(), 1000u);
        }
    }
}

TEST(CheckMatrix, WrongTurnedAndMirroredMatricesAreFlagged) {
    const std::vector<CalibrationGrain> grains =
        test::grains_of(test::measure({.field = kField, .scatter = 0.07, .discs = 10}));
    const CorrectionMatrix right = true_matrix(kField);
    // The check names the change that would put the given matrix right, so a quarter turn
    // clockwise is reported as anticlockwise. The half turn, the mirrorings and the transposition
    // undo themselves.
    struct Case {
        Orientation applied;
        Orientation undoes;
    };
    const Case cases[] = {
        {Orientation::TurnedQuarterClockwise, Orientation::TurnedQuarterAnticlockwise},
        {Orientation::TurnedHalf, Orientation::TurnedHalf},
        {Orientation::MirroredLeftRight, Orientation::MirroredLeftRight},
        {Orientation::MirroredTopBottom, Orientation::MirroredTopBottom},
        {Orientation::RowsAsColumns, Orientation::RowsAsColumns},
    };
    for (const Case& c : cases) {
        // Turning back what was applied gives the right matrix again.
        EXPECT_EQ(oriented(oriented(right, c.applied), c.undoes), right);
        const CheckResult r = check_matrix(oriented(right, c.applied), grains);
        EXPECT_TRUE(r.significant) << orientation_text(c.applied);
        // Stops here when there is no value, because the next line dereferences it.
        ASSERT_TRUE(r.better_orientation) << orientation_text(c.applied);
        EXPECT_EQ(*r.better_orientation, c.undoes) << orientation_text(c.applied);
        EXPECT_NE(verdict_text(r).find(std::string(orientation_text(c.undoes)) +
                                       " explains the data clearly better"),
                  std::string::npos);
    }
    // A matrix that ignores the field leaves its trend.
    const CheckResult flat = check_matrix(uniform_matrix(), grains);
    EXPECT_TRUE(flat.significant);
    EXPECT_LT(flat.slope_x.p, kSignificance);
    // Dividing by 1 removes nothing, so the slope left over is the field's own 0.06, give or take
    // 0.02.
    EXPECT_NEAR(flat.slope_x.estimate, kField.amount, 0.02);
    // Turning or mirroring equal cells changes nothing, so no orientation can fit better.
    EXPECT_FALSE(flat.better_orientation);
}

TEST(CheckMatrix, RadialAndClusteredLeftoversAreFound) {
    const CalibrationField radial{.kind = FieldKind::Radial, .amount = -0.15};
    const std::vector<CalibrationGrain> grains =
        test::grains_of(test::measure({.field = radial, .scatter = 0.07, .discs = 10}));
    const CheckResult r = check_matrix(uniform_matrix(), grains);
    EXPECT_TRUE(r.significant);
    EXPECT_LT(r.radial.p, kSignificance);
    EXPECT_LT(r.morans_p, kSignificance);
    EXPECT_GT(r.morans_i, 0.2);
    // The same data gives the same permutation p-value every time.
    EXPECT_EQ(check_matrix(uniform_matrix(), grains).morans_p, r.morans_p);
}

}  // namespace
}  // namespace kalvenor::calibration
