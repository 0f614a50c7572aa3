// The geometry of a disc from its corner grains, the matrix cell under a grain, and
// the dose product, checked against worked values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "binfile/disc_geometry.hpp"
#include "binfile/dose_correction.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/run_error.hpp"
#include "tests/support/error_capture.hpp"

namespace kalvenor {
namespace {

using test::error_of;

TEST(DiscGeometry, SquareGridGivesSpacingCentreAndCornerCells) {
    const DiscGeometry g =
        compute_disc_geometry({{{100, 500}, {500, 500}, {100, 100}, {500, 100}}});
    EXPECT_EQ(g.CornerSpacing, 400.0);
    EXPECT_EQ(g.CentreX, 300);
    EXPECT_EQ(g.CentreY, 300);

    struct Case {
        std::int32_t x, y;
        int row, column;
    };
    for (const Case c : {Case{100, 500, 27, 27}, Case{500, 500, 27, 91}, Case{100, 100, 91, 27},
                         Case{500, 100, 91, 91}, Case{300, 300, 59, 59},
                         Case{700, 300, 59, 118},  // column 123, clamped
                         Case{-900, 2000, 0, 0},   // both clamped low
                         Case{300, -30000, 118, 59}}) {
        const MatrixCell cell = matrix_cell(g, c.x, c.y);
        EXPECT_EQ(cell.row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(cell.column, c.column) << c.x << "," << c.y;
    }
}

TEST(DiscGeometry, CentreRoundsHalvesToEven) {
    // x sums 1202 and 1206: 300.5 goes to 300, 301.5 to 302; y likewise, negative.
    EXPECT_EQ(compute_disc_geometry({{{100, -100}, {501, -501}, {100, -100}, {501, -501}}}).CentreX,
              300);
    EXPECT_EQ(compute_disc_geometry({{{101, 0}, {502, 0}, {101, 0}, {502, 0}}}).CentreX, 302);
    EXPECT_EQ(compute_disc_geometry({{{0, -100}, {0, -501}, {0, -100}, {0, -501}}}).CentreY, -300);
}

TEST(DiscGeometry, Failures) {
    // A squared difference above the 32-bit range, and a sum of two squares above it.
    EXPECT_EQ(error_of([] {
                  compute_disc_geometry({{{-32768, 0}, {32767, 0}, {0, 0}, {0, 0}}});
              }),
              "Integer overflow");
    EXPECT_EQ(error_of([] {
                  compute_disc_geometry({{{-20000, -20000}, {20000, 20000}, {0, 0}, {0, 0}}});
              }),
              "Integer overflow");
    // All corners on one point: a spacing of 0, met when a grain is placed.
    const DiscGeometry zero = compute_disc_geometry({});
    EXPECT_EQ(zero.CornerSpacing, 0.0);
    EXPECT_EQ(error_of([&] { matrix_cell(zero, 5, 5); }), "Floating point division by zero");
}

TEST(DoseProduct, RoundsTheDoubleProductToSingle) {
    EXPECT_EQ(corrected_dose(10.0f, 1.05), 10.5f);
    // Double, then single: not the single product of the single factor.
    const float dose = 0.1f;
    const double factor = 1.0 / 3.0;
    EXPECT_EQ(corrected_dose(dose, factor), static_cast<float>(static_cast<double>(dose) * factor));
    EXPECT_EQ(corrected_dose(-2.0f, 0.0), -0.0f);
    EXPECT_TRUE(std::signbit(*corrected_dose(-2.0f, 0.0)));
    EXPECT_EQ(corrected_dose(std::numeric_limits<float>::infinity(), 2.0),
              std::numeric_limits<float>::infinity());
    EXPECT_EQ(corrected_dose(1e-30f, 1e-20), 0.0f);  // underflow passes silently
    EXPECT_EQ(corrected_dose(3e38f, 1.1), 3.3e38f);  // still within single range
}

TEST(DoseProduct, Failures) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(error_of([] { corrected_dose(3e38f, 10.0); }), "Floating point overflow");
    EXPECT_EQ(error_of([] { corrected_dose(1.0f, 1e300); }), "Floating point overflow");
    EXPECT_EQ(error_of([&] { corrected_dose(kInf, 0.0); }), "Invalid floating point operation");
    EXPECT_EQ(error_of([] { corrected_dose(0.0f, std::numeric_limits<double>::infinity()); }),
              "Invalid floating point operation");
    const float signalling = bit_cast<float>(std::uint32_t{0x7F800001});
    EXPECT_EQ(error_of([&] { corrected_dose(signalling, 1.0); }),
              "Invalid floating point operation");
}

TEST(DoseProduct, QuietNanIsLeftAsItIs) {
    const float quiet = bit_cast<float>(std::uint32_t{0xFFC12345});
    EXPECT_FALSE(corrected_dose(quiet, 2.0).has_value());
}

}  // namespace
}  // namespace kalvenor
