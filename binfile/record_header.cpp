/*
 * Reads and writes a header's dose through its bit pattern, and works out the bytes after the
 * header from PointCount or from RecordLength.
 */
#include "binfile/record_header.hpp"

#include <bit>
#include <cstring>

namespace kalvenor {

float BinRecordHeader::DoseField() const {
    return std::bit_cast<float>(load_le32(bytes_ + spec_->dose.offset));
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
    // Negative when RecordLength is smaller than the header: a stated 0 gives minus the header
    // size.
    return static_cast<std::int64_t>(RecordLength()) - static_cast<std::int64_t>(size());
}

}  // namespace kalvenor
