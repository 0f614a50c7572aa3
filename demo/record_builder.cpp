/*
 * Fills byte vectors with records that have chosen values in the known fields and a repeatable
 * pattern elsewhere. Both builders size the vector, write the pattern over all of it and then
 * store the fields on top, so that order matters. The append functions add a finished record to a
 * growing file image. The length written and the bytes present can be set separately, which allows
 * records whose RecordLength disagrees with their data.
 */
#include "demo/record_builder.hpp"

#include "runtime/bit_cast.hpp"

namespace kalvenor::demo {

namespace {

void store(std::vector<std::uint8_t>& b, FieldSpec field, std::uint32_t value) {
    std::size_t width = 4;
    switch (field.type) {
        case FieldType::U8:
            width = 1;
            break;
        case FieldType::U16:
        case FieldType::I16:
            width = 2;
            break;
        case FieldType::I32:
        case FieldType::F32:
            width = 4;
            break;
    }
    // Lowest byte first, and bits above the width are dropped: 547 in a two-byte field gives 23 02
    // in hex, and 300 in a one-byte field leaves 44.
    for (std::size_t i = 0; i < width; ++i, value >>= 8) {
        b[field.offset + i] = static_cast<std::uint8_t>(value & 0xFF);
    }
}

}  // namespace

std::vector<std::uint8_t> build_record(BinRecordLayout layout, const RecordSpec& spec) {
    const LayoutSpec& l = layout_spec(layout);
    // A negative point_count leaves the data block empty, yet the default RecordLength below still
    // counts it: -1 gives four less than the header size.
    const std::int64_t data_bytes =
        spec.data_bytes.value_or(spec.point_count > 0 ? 4 * std::int64_t{spec.point_count} : 0);
    std::vector<std::uint8_t> b(l.header_size + static_cast<std::size_t>(data_bytes));
    // Opaque bytes get a pattern, so a copy that moves or drops a byte shows.
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<std::uint8_t>((i * 131 + spec.seed * 17 + 7) & 0xFF);
    }
    const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    store(b, l.version, spec.version);
    store(b, l.record_length,
          u(spec.record_length.value_or(static_cast<std::int64_t>(l.header_size) +
                                        4 * std::int64_t{spec.point_count})));
    store(b, l.point_count, u(spec.point_count));
    store(b, l.run, u(spec.run));
    store(b, l.set, u(spec.set));
    store(b, l.position, u(spec.position));
    store(b, l.grain, u(spec.grain));
    store(b, l.x_coord, u(spec.x));
    store(b, l.y_coord, u(spec.y));
    // Stores the float's bits, since a numeric conversion would lose the fraction: 1.0f becomes 00
    // 00 80 3F.
    store(b, l.dose, bit_cast<std::uint32_t>(spec.dose));
    // For the other layouts a given record_type is ignored.
    if (spec.record_type && layout == BinRecordLayout::Header507)
        b[kRecordTypeOffset507] = *spec.record_type;
    return b;
}

std::vector<std::uint8_t> build_region_record(const RegionSpec& spec) {
    const LayoutSpec& l = kLayout507;
    // Two regions give 1008 bytes of data and a default RecordLength of 1515.
    const std::int64_t data_bytes = spec.data_bytes.value_or(
        spec.regions > 0 ? kRegionBlockSize * std::int64_t{spec.regions} : 0);
    std::vector<std::uint8_t> b(l.header_size + static_cast<std::size_t>(data_bytes));
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<std::uint8_t>((i * 97 + spec.seed * 29 + 3) & 0xFF);
    }
    const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    store(b, l.version, spec.version);
    store(b, l.record_length,
          u(spec.record_length.value_or(static_cast<std::int64_t>(l.header_size) +
                                        kRegionBlockSize * std::int64_t{spec.regions})));
    store(b, l.point_count, u(spec.regions));
    b[kRecordTypeOffset507] = kRegionOfInterestType;
    return b;
}

void append_region_record(std::vector<std::uint8_t>& file, const RegionSpec& spec) {
    const std::vector<std::uint8_t> r = build_region_record(spec);
    file.insert(file.end(), r.begin(), r.end());
}

void append_record(std::vector<std::uint8_t>& file, BinRecordLayout layout,
                   const RecordSpec& spec) {
    const std::vector<std::uint8_t> r = build_record(layout, spec);
    file.insert(file.end(), r.begin(), r.end());
}

std::uint16_t default_version(BinRecordLayout layout) {
    // The newest version of each layout, in the order of BinRecordLayout.
    static constexpr std::uint16_t kNewest[] = {4, 7, 8};
    // The layout's number is the index, so a new layout needs its entry in kNewest at the same
    // place.
    return with_layout(layout, [](auto l) { return kNewest[static_cast<std::size_t>(l.value)]; });
}

}  // namespace kalvenor::demo
