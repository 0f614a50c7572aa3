#include "binfile/record_header.hpp"

#include <bit>
#include <cstring>

namespace kalvenor {

namespace {
// All multi-byte values are little-endian and unaligned.
std::uint32_t load_le(const std::uint8_t* p, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = n; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}
}  // namespace

std::int32_t BinRecordHeader::integer(FieldSpec field) const {
    const std::uint8_t* p = bytes_ + field.offset;
    switch (field.type) {
        case FieldType::U8:
            return p[0];
        case FieldType::U16:
            return static_cast<std::int32_t>(load_le(p, 2));
        case FieldType::I16:
            return static_cast<std::int16_t>(load_le(p, 2));
        case FieldType::I32:
            return static_cast<std::int32_t>(load_le(p, 4));
        case FieldType::F32:
            break;
    }
    return 0;
}

float BinRecordHeader::DoseField() const {
    return std::bit_cast<float>(load_le(bytes_ + spec_->dose.offset, 4));
}

void BinRecordHeader::SetDoseField(float dose) {
    std::uint32_t v = std::bit_cast<std::uint32_t>(dose);
    std::uint8_t* p = bytes_ + spec_->dose.offset;
    for (int i = 0; i < 4; ++i, v >>= 8)
        p[i] = static_cast<std::uint8_t>(v & 0xFF);
}

std::int64_t BinRecordHeader::DataBlockLength() const {
    const std::int32_t count = PointCount();
    return count > 0 ? 4 * static_cast<std::int64_t>(count) : 0;
}

std::int64_t BinRecordHeader::SkipDistance() const {
    return static_cast<std::int64_t>(RecordLength()) - static_cast<std::int64_t>(size());
}

}  // namespace kalvenor
