#include "binfile/record_layout.hpp"

namespace kalvenor {

namespace {
using enum FieldType;

// Offsets from the start of the record. The 507-byte layout shifts every field from
// Run to DoseField one byte on; byte 14 there is carried through unread.
constexpr LayoutSpec kLayout272{
    .header_size = 272,
    .record_length = {2, U16},
    .point_count = {6, U16},
    .position = {33, U8},
    .run = {34, U8},
    .set = {208, U8},
    .grain = {210, U16},
    .x_coord = {23, I16},
    .y_coord = {25, I16},
    .dose = {68, F32},
};
constexpr LayoutSpec kLayout447{
    .header_size = 447,
    .record_length = {2, I32},
    .point_count = {10, I32},
    .position = {18, I16},
    .run = {14, I16},
    .set = {16, I16},
    .grain = {20, U16},
    .x_coord = {24, I16},
    .y_coord = {26, I16},
    .dose = {359, F32},
};
constexpr LayoutSpec kLayout507{
    .header_size = 507,
    .record_length = {2, I32},
    .point_count = {10, I32},
    .position = {19, I16},
    .run = {15, I16},
    .set = {17, I16},
    .grain = {21, U16},
    .x_coord = {25, I16},
    .y_coord = {27, I16},
    .dose = {360, F32},
};
}  // namespace

std::optional<BinRecordLayout> layout_for_version(std::uint16_t version) {
    switch (version) {
        case 3:
        case 4:
            return BinRecordLayout::Header272;
        case 6:
        case 7:
            return BinRecordLayout::Header447;
        case 8:
            return BinRecordLayout::Header507;
        default:
            return std::nullopt;
    }
}

const LayoutSpec& layout_spec(BinRecordLayout layout) {
    switch (layout) {
        case BinRecordLayout::Header272:
            return kLayout272;
        case BinRecordLayout::Header447:
            return kLayout447;
        case BinRecordLayout::Header507:
            break;
    }
    return kLayout507;
}

}  // namespace kalvenor
