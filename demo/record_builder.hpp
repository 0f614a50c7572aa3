#pragma once
// Builds BIN/BINX records byte by byte, for the demo generator, the benchmark data,
// the fuzz seeds and the tests. Not part of the core: the core only reads records
// and rewrites their DoseField.

#include <cstdint>
#include <optional>
#include <vector>

#include "binfile/record_layout.hpp"

namespace kalvenor::demo {

struct RecordSpec {
    std::uint16_t version = 8;  // written into bytes 0-1 of every record
    std::int32_t run = 1;
    std::int32_t set = 1;
    std::int32_t position = 1;
    std::int32_t grain = 0;  // 0 whole disc, 1-100 single grain
    std::int32_t x = 0;
    std::int32_t y = 0;
    float dose = 1.0f;
    std::int32_t point_count = 0;  // 4-byte values in the data block
    // Written as RecordLength; by default header size + 4 x point_count.
    std::optional<std::int64_t> record_length;
    // The data block holds this many bytes; by default 4 x max(point_count, 0).
    std::optional<std::int64_t> data_bytes;
    std::uint8_t seed = 0;  // varies the opaque header bytes and the data block
    // Byte 14 of the 507-byte layout (the record type); by default the opaque pattern's.
    std::optional<std::uint8_t> record_type;
};

// A region-of-interest record of the 507-byte layout: byte 14 is 128, PointCount the
// number of regions, and 504 bytes per region follow the header.
struct RegionSpec {
    std::uint16_t version = 8;
    std::int32_t regions = 1;  // written as PointCount
    // Written as RecordLength; by default 507 + 504 x regions. Some readers write 0.
    std::optional<std::int64_t> record_length;
    // Bytes after the header; by default 504 x max(regions, 0).
    std::optional<std::int64_t> data_bytes;
    std::uint8_t seed = 0;  // varies every byte after the first 15
};

// One record: its header in `layout`, then its data block. Values are stored in
// the field's width (truncated to it, as the file would hold them).
std::vector<std::uint8_t> build_record(BinRecordLayout layout, const RecordSpec& spec);

// Appends build_record(layout, spec) to `file`.
void append_record(std::vector<std::uint8_t>& file, BinRecordLayout layout, const RecordSpec& spec);

// One region-of-interest record, and the same appended to `file`. Its bytes after the
// first 15 hold a pattern that may read as any run, set, position, grain or dose.
std::vector<std::uint8_t> build_region_record(const RegionSpec& spec);
void append_region_record(std::vector<std::uint8_t>& file, const RegionSpec& spec);

// The version number a layout is written with by default (4, 7 or 8).
std::uint16_t default_version(BinRecordLayout layout);

}  // namespace kalvenor::demo
