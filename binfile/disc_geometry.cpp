/*
 * Turns a disc's four corner coordinates into a centre and a mean side length, and from these maps
 * a grain's position to a matrix cell. compute_disc_geometry comes first and cell_scale derives
 * the factor from its spacing. cell_place and matrix_cell need a scale that belongs to the
 * geometry they are given.
 */
#include "binfile/disc_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "matrix/correction_matrix.hpp"
#include "runtime/checked_float.hpp"
#include "runtime/checked_int.hpp"
#include "runtime/rounding.hpp"

namespace kalvenor {

namespace {

// The corner grains lie this many matrix cells apart along each axis.
constexpr double kCellsPerCornerSpacing = 63.78;
constexpr int kCentreCell = 59;

// The squares are summed in 32 bits, so a difference above 46340 along one axis already fails:
// 46341 squared is 2147488281.
double distance(GrainXY a, GrainXY b) {
    const std::int32_t dx = checked_sub(a.x, b.x);
    const std::int32_t dy = checked_sub(a.y, b.y);
    const std::int32_t squares = checked_add(checked_mul(dx, dx), checked_mul(dy, dy));
    return std::sqrt(static_cast<double>(squares));
}

// A sum of 10 gives 2.5 and thus 2, a sum of 14 gives 3.5 and thus 4.
std::int32_t mean_of_four(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const std::int32_t sum = checked_add(checked_add(checked_add(a, b), c), d);
    return round_to_int32(static_cast<double>(sum) / 4.0);
}

int clamp_to_matrix(std::int32_t index) {
    return std::clamp(index, 0, kMatrixSize - 1);
}

}  // namespace

int reference_index(std::int32_t grain) {
    const auto* it = std::find(kReferenceGrains.begin(), kReferenceGrains.end(), grain);
    return it == kReferenceGrains.end() ? -1 : static_cast<int>(it - kReferenceGrains.begin());
}

DiscGeometry compute_disc_geometry(const ReferenceCoords& r) {
    const GrainXY g1 = r[0], g10 = r[1], g91 = r[2], g100 = r[3];
    const double s1 = distance(g1, g10);
    const double s2 = distance(g91, g100);
    const double m1 = (s1 + s2) / 2.0;
    const double s3 = distance(g1, g91);
    const double s4 = distance(g10, g100);
    const double m2 = (s3 + s4) / 2.0;
    return DiscGeometry{
        .CentreX = mean_of_four(g1.x, g10.x, g91.x, g100.x),
        .CentreY = mean_of_four(g1.y, g10.y, g91.y, g100.y),
        .CornerSpacing = (m1 + m2) / 2.0,
    };
}

double cell_scale(const DiscGeometry& g) {
    return checked_div(kCellsPerCornerSpacing, g.CornerSpacing);
}

// The centre's y comes first in the subtraction, so a larger y gives a smaller row. With centre
// (50, 50), spacing 100 and thus scale 0.6378, a grain at (0, 100) lies at 59 - 31.89 = 27.11 on
// both axes.
CellPlace cell_place(const DiscGeometry& g, double scale, std::int32_t x, std::int32_t y) {
    const double column = scale * static_cast<double>(checked_sub(x, g.CentreX)) + kCentreCell;
    const double row = scale * static_cast<double>(checked_sub(g.CentreY, y)) + kCentreCell;
    return CellPlace{.row = row, .column = column};
}

MatrixCell matrix_cell(const DiscGeometry& g, double scale, std::int32_t x, std::int32_t y) {
    const CellPlace place = cell_place(g, scale, x, y);
    const std::int32_t column = round_to_int32(place.column);
    const std::int32_t row = round_to_int32(place.row);
    // A grain beyond the matrix takes the nearest edge cell.
    const int clamped_row = clamp_to_matrix(row);
    return MatrixCell{.row = clamped_row, .column = clamp_to_matrix(column)};
}

}  // namespace kalvenor
