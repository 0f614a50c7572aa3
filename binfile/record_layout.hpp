#pragma once
// The three record-header layouts of BIN/BINX files, chosen by the first record's
// Version, as tables of field offsets and types.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace kalvenor {

enum class BinRecordLayout : std::uint8_t { Header272, Header447, Header507 };

enum class FieldType : std::uint8_t { U8, U16, I16, I32, F32 };

struct FieldSpec {
    std::size_t offset;
    FieldType type;
};

struct LayoutSpec {
    std::size_t header_size;
    FieldSpec version;
    FieldSpec record_length;
    FieldSpec point_count;
    FieldSpec position;
    FieldSpec run;
    FieldSpec set;
    FieldSpec grain;
    FieldSpec x_coord;
    FieldSpec y_coord;
    FieldSpec dose;
};

// Offsets from the start of the record. The 507-byte layout shifts every field from
// Run to DoseField one byte on; byte 14 there is the record type, read only to tell
// region-of-interest records (below) from measurement records.
inline constexpr LayoutSpec kLayout272{
    .header_size = 272,
    .version = {0, FieldType::U16},
    .record_length = {2, FieldType::U16},
    .point_count = {6, FieldType::U16},
    .position = {33, FieldType::U8},
    .run = {34, FieldType::U8},
    .set = {208, FieldType::U8},
    .grain = {210, FieldType::U16},
    .x_coord = {23, FieldType::I16},
    .y_coord = {25, FieldType::I16},
    .dose = {68, FieldType::F32},
};
inline constexpr LayoutSpec kLayout447{
    .header_size = 447,
    .version = {0, FieldType::U16},
    .record_length = {2, FieldType::I32},
    .point_count = {10, FieldType::I32},
    .position = {18, FieldType::I16},
    .run = {14, FieldType::I16},
    .set = {16, FieldType::I16},
    .grain = {20, FieldType::U16},
    .x_coord = {24, FieldType::I16},
    .y_coord = {26, FieldType::I16},
    .dose = {359, FieldType::F32},
};
inline constexpr LayoutSpec kLayout507{
    .header_size = 507,
    .version = {0, FieldType::U16},
    .record_length = {2, FieldType::I32},
    .point_count = {10, FieldType::I32},
    .position = {19, FieldType::I16},
    .run = {15, FieldType::I16},
    .set = {17, FieldType::I16},
    .grain = {21, FieldType::U16},
    .x_coord = {25, FieldType::I16},
    .y_coord = {27, FieldType::I16},
    .dose = {360, FieldType::F32},
};

// Region-of-interest records of camera-based readers, in the 507-byte layout: byte 14
// holds 128, PointCount the number of regions N (at least 1), and the record is the
// header followed by one block per region, 507 + 504 x N bytes, whether RecordLength
// states that or 0. Only the first 15 bytes mean anything to the walk; the rest is
// no sample data and is copied as it is.
inline constexpr std::size_t kRecordTypeOffset507 = 14;
inline constexpr std::uint8_t kRegionOfInterestType = 128;
inline constexpr std::int64_t kRegionBlockSize = 504;

// Layout for the file's first 16-bit word; empty when the version is not supported.
std::optional<BinRecordLayout> layout_for_version(std::uint16_t version);

// A layout known at compile time, as with_layout hands it on.
template <BinRecordLayout L>
using LayoutConstant = std::integral_constant<BinRecordLayout, L>;

// Calls f(LayoutConstant<layout>{}) and returns what it returns: the one place that
// turns a layout known at run time into one known at compile time, so that code
// compiled once per layout (the pass's walk, its per-record correction) finds
// every field at a fixed offset.
template <typename F>
constexpr decltype(auto) with_layout(BinRecordLayout layout, F&& f) {
    switch (layout) {
        case BinRecordLayout::Header272:
            return f(LayoutConstant<BinRecordLayout::Header272>{});
        case BinRecordLayout::Header447:
            return f(LayoutConstant<BinRecordLayout::Header447>{});
        case BinRecordLayout::Header507:
            break;
    }
    return f(LayoutConstant<BinRecordLayout::Header507>{});
}

// The layouts in the order of BinRecordLayout.
inline constexpr const LayoutSpec* kLayouts[] = {&kLayout272, &kLayout447, &kLayout507};

template <BinRecordLayout L>
constexpr const LayoutSpec& layout_spec() {
    return *kLayouts[static_cast<std::size_t>(L)];
}

// Inline, so that where the layout is known at compile time every field access
// folds to a fixed offset.
constexpr const LayoutSpec& layout_spec(BinRecordLayout layout) {
    return with_layout(layout, [](auto l) -> const LayoutSpec& { return layout_spec<l.value>(); });
}

constexpr std::size_t header_size(BinRecordLayout layout) {
    return layout_spec(layout).header_size;
}

}  // namespace kalvenor
