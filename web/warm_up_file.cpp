/*
 * Builds a synthetic record file in memory, deterministic for a given size, by appending whole
 * disc groups until that size is reached. Each group holds 100 grain records whose fields are
 * placed by the offsets of kLayout507, with positions, doses and counts computed from the run,
 * position and grain numbers.
 */
#include "web/warm_up_file.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "binfile/record_layout.hpp"

namespace kalvenor::web {

namespace {

constexpr std::uint16_t kVersion = 8;
constexpr std::int32_t kPositions = 12;
constexpr std::int32_t kPoints = 50;  // 4-byte counts after each header
constexpr double kPitch = 600.0;      // between grain holes, in coordinate units
constexpr double kCentre = 5000.0;

// Stores the low bytes of `value` at the field's offset, little-endian, in the
// field's width.
void store(std::uint8_t* record, FieldSpec field, std::uint32_t value) {
    // Types other than the 8-bit and 16-bit ones named here are taken as four bytes wide.
    const std::size_t width = field.type == FieldType::U8                                    ? 1
                              : field.type == FieldType::U16 || field.type == FieldType::I16 ? 2
                                                                                             : 4;
    // Bytes beyond the width are dropped: 707, or 0x2C3, in a two-byte field is stored as C3 02.
    for (std::size_t i = 0; i < width; ++i, value >>= 8)
        record[field.offset + i] = static_cast<std::uint8_t>(value & 0xFF);
}

// Copies the bit pattern, where a cast would convert the number: 10.0f gives 0x41200000, not 10.
std::uint32_t bits_of(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One disc group: grains 1-100, row by row, on a grid shifted and turned a little
// by position and run.
void append_disc(std::vector<std::uint8_t>& file, std::int32_t run, std::int32_t position) {
    const LayoutSpec& l = kLayout507;
    // The remainder keeps the shift within -20 to 20. Run 1, position 1 gives 48 % 41 = 7, so -13.
    const double shift_x = ((position * 37 + run * 11) % 41) - 20.0;
    const double shift_y = ((position * 23 + run * 17) % 37) - 18.0;
    // In radians, at most 0.005 either way.
    const double turn = (((position * 13 + run * 7) % 21) - 10.0) * 0.0005;
    const std::size_t record_size = l.header_size + 4 * kPoints;
    for (std::int32_t g = 0; g < 100; ++g) {
        // Column and row 0 to 9 become -2700 to 2700 around the centre, so the coordinates stay
        // positive after shift and turn.
        const double u = (g % 10 - 4.5) * kPitch;
        const double v = (g / 10 - 4.5) * kPitch;
        const double x = kCentre + shift_x + u * std::cos(turn) - v * std::sin(turn);
        const double y = kCentre + shift_y + u * std::sin(turn) + v * std::cos(turn);
        const std::size_t at = file.size();
        // The new bytes are zero, which is what fields not stored below keep. The pointer is taken
        // only afterwards, since growing the vector may move its data.
        file.resize(at + record_size, 0);
        std::uint8_t* r = file.data() + at;
        store(r, l.version, kVersion);
        store(r, l.record_length, static_cast<std::uint32_t>(record_size));
        store(r, l.point_count, kPoints);
        store(r, l.run, static_cast<std::uint32_t>(run));
        store(r, l.set, 1);
        store(r, l.position, static_cast<std::uint32_t>(position));
        store(r, l.grain, static_cast<std::uint32_t>(g + 1));
        store(r, l.x_coord, static_cast<std::uint32_t>(std::lround(x)));
        store(r, l.y_coord, static_cast<std::uint32_t>(std::lround(y)));
        // Runs 1, 2, 3 and 4 get doses 10, 20, 30 and 0, and then the cycle repeats.
        store(r, l.dose, bits_of(10.0f * static_cast<float>(run % 4)));
        for (std::int32_t i = 0; i < kPoints; ++i)
            store(r + l.header_size, {static_cast<std::size_t>(4 * i), FieldType::I32},
                  static_cast<std::uint32_t>((g * 31 + i * 7 + run) % 500));
    }
}

}  // namespace

// The result can exceed `size` by less than one disc, since groups are not cut short; a size of 0
// gives an empty file.
std::vector<std::uint8_t> warm_up_file(std::uint64_t size) {
    std::vector<std::uint8_t> file;
    // Leaves room for that last disc: 100 records of 507 + 200 bytes are 70,700 bytes.
    file.reserve(static_cast<std::size_t>(size) + 100 * (507 + 4 * kPoints));
    for (std::int32_t run = 1; file.size() < size; ++run)
        for (std::int32_t position = 1; position <= kPositions && file.size() < size; ++position)
            append_disc(file, run, position);
    return file;
}

}  // namespace kalvenor::web
