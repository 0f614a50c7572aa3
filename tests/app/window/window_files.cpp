/*
 * Builds matrix text and disc records in memory and gives the values to expect from them. One
 * units function feeds both the file text and the expected cell, so the two agree, and the offset
 * returned for a disc leads back to its dose.
 */
#include "tests/app/window/window_files.hpp"

#include <cstring>

#include "demo/record_builder.hpp"
#include "matrix/correction_matrix.hpp"

namespace kalvenor::test {

std::string matrix_file_text(const MatrixUnits& units) {
    std::string text = "Correction matrix\r\nsource,test\r\n\r\n\r\n\r\ncolumns,119\r\n";
    for (int r = 0; r < kMatrixSize; ++r) {
        text += "row " + std::to_string(r) + ",";
        // Every cell ends in a comma, the last one too: units 100005 become "100005E-5,", read as
        // 1.00005.
        for (int c = 0; c < kMatrixSize; ++c)
            text += std::to_string(units(r, c)) + "E-5,";
        text += "\r\n";
    }
    return text;
}

double matrix_cell(const MatrixUnits& units, int row, int column) {
    // Both operands are exact, so the quotient is the double nearest to units * 1e-5.
    return static_cast<double>(units(row, column)) / 100000.0;
}

std::int64_t rising(int row, int column) {
    return 100000 + 100 * row + column;
}

std::int64_t falling(int row, int column) {
    // Equals rising only where 100 * row + column is 50000.
    return 200000 - 100 * row - column;
}

std::size_t append_disc(std::vector<std::uint8_t>& file, BinRecordLayout layout,
                        const DiscSpec& disc) {
    const std::int32_t c = 300 + disc.shift;
    demo::RecordSpec spec{.version = disc.version,
                          .run = disc.run,
                          .position = disc.position,
                          .dose = kDose,
                          .point_count = 3};
    const auto add = [&](std::int32_t grain, std::int32_t x, std::int32_t y) {
        spec.grain = grain;
        spec.x = x;
        spec.y = y;
        spec.seed = static_cast<std::uint8_t>(grain + disc.run);
        // Taken before the append, while the file's size is still the new record's start.
        const std::size_t offset = file.size();
        demo::append_record(file, layout, spec);
        return offset;
    };
    // Grain 0 comes first and grain 1 next, since a test computes grain 1's offset from that
    // order. With shift 0, grain 1 lies at (100, 500).
    add(0, 0, 0);
    add(1, c - 200, c + 200);
    add(10, c + 200, c + 200);
    if (disc.with_grain_91) add(91, c - 200, c - 200);
    add(100, c + 200 + disc.turn, c - 200);
    return add(45, c, c);
}

float dose_at(const std::vector<std::uint8_t>& file, std::size_t record_offset,
              BinRecordLayout layout) {
    float dose = 0;
    const std::size_t at = record_offset + layout_spec(layout).dose.offset;
    // Copied bytewise, as the field may be unaligned.
    if (at + sizeof dose <= file.size()) std::memcpy(&dose, file.data() + at, sizeof dose);
    return dose;
}

}  // namespace kalvenor::test
