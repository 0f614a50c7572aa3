#pragma once
// Where a disc's grain grid lies, from the recorded coordinates of its four corner
// grains 1, 10, 91 and 100, and which correction-matrix cell lies under a grain.

#include <array>
#include <cstdint>

namespace kalvenor {

struct GrainXY {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const GrainXY&, const GrainXY&) = default;
};

// The reference grains in the order 1, 10, 91, 100.
inline constexpr std::array<std::int32_t, 4> kReferenceGrains{1, 10, 91, 100};
using ReferenceCoords = std::array<GrainXY, 4>;

// Index of `grain` in kReferenceGrains, or -1 when it is no reference grain.
int reference_index(std::int32_t grain);

struct DiscGeometry {
    std::int32_t CentreX = 0;
    std::int32_t CentreY = 0;
    double CornerSpacing = 0;
};

// The corner spacing is the mean of the two mean opposite side lengths; the centre
// the mean of the four corners, rounded halves to even. Differences, squares and
// sums are checked 32-bit integers ("Integer overflow").
DiscGeometry compute_disc_geometry(const ReferenceCoords& reference);

struct MatrixCell {
    int row = 0;
    int column = 0;
};

// Matrix cells per unit of the grain coordinates: 63.78 cells per corner spacing.
// A corner spacing of 0 fails with "Floating point division by zero".
double cell_scale(const DiscGeometry& geometry);

// Where a grain at (x, y) lies in cell coordinates, unrounded and unclamped: the
// place that matrix_cell rounds to a cell. Checked as matrix_cell is.
struct CellPlace {
    double row = 0;
    double column = 0;
};
CellPlace cell_place(const DiscGeometry& geometry, double scale, std::int32_t x, std::int32_t y);

// The cell under a grain at (x, y): the centre on cell (59, 59), rows running
// against y, clamped to 0..118. `scale` is cell_scale(geometry), which a caller
// that maps many grains with one geometry works out once.
MatrixCell matrix_cell(const DiscGeometry& geometry, double scale, std::int32_t x, std::int32_t y);

inline MatrixCell matrix_cell(const DiscGeometry& geometry, std::int32_t x, std::int32_t y) {
    return matrix_cell(geometry, cell_scale(geometry), x, y);
}

}  // namespace kalvenor
