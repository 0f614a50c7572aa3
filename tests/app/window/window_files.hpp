#pragma once
// Matrix and BIN files for the window's tests, in standard types, so that the
// toolkit-free suite and each shell's own tests make them alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "binfile/record_layout.hpp"

namespace kalvenor::test {

// A matrix whose cell (row, column) holds units(row, column) / 100000, written as
// "<units>E-5" so that the file reads alike under every decimal separator.
using MatrixUnits = std::function<std::int64_t(int row, int column)>;
std::string matrix_file_text(const MatrixUnits& units);
double matrix_cell(const MatrixUnits& units, int row, int column);

// Two matrices that differ in every cell.
std::int64_t rising(int row, int column);
std::int64_t falling(int row, int column);

// One disc of one run: a whole-disc record, the four corner grains of a square grid
// of corner spacing 400 around (300 + shift, 300 + shift) and grain 45 at that centre,
// each with a dose of 10 Gy. `turn` moves grain 100 sideways, turning the disc a little.
struct DiscSpec {
    std::int32_t run = 1;
    std::int32_t position = 1;
    std::int32_t shift = 0;
    std::int32_t turn = 0;
    bool with_grain_91 = true;
    std::uint16_t version = 8;
};
inline constexpr float kDose = 10.0f;

// Appends the disc's records and returns the offset of its grain-45 record.
std::size_t append_disc(std::vector<std::uint8_t>& file, BinRecordLayout layout,
                        const DiscSpec& disc);

// The DoseField of the record at `record_offset`; 0 where the file is too short.
float dose_at(const std::vector<std::uint8_t>& file, std::size_t record_offset,
              BinRecordLayout layout);

}  // namespace kalvenor::test
