#pragma once
// A record header held in memory, read and edited in place through its layout's
// field table. The view owns nothing: it may point into a stream buffer, so the
// correction pass edits headers where they lie.

#include <cstdint>

#include "binfile/record_layout.hpp"
#include "runtime/bit_cast.hpp"

namespace kalvenor {

// The records of one disc measured in one run share Run, Set and Position.
struct DiscKey {
    std::int32_t run = 0;
    std::int32_t set = 0;
    std::int32_t position = 0;
    friend bool operator==(const DiscKey&, const DiscKey&) = default;
};

class BinRecordHeader {
  public:
    // `bytes` must hold at least header_size(layout) bytes.
    BinRecordHeader(BinRecordLayout layout, std::uint8_t* bytes)
        : layout_(layout), spec_(&layout_spec(layout)), bytes_(bytes) {}

    // Integer fields widened to 32-bit signed: unsigned 8- and 16-bit fields are
    // zero-extended, signed 16-bit fields sign-extended.
    std::int32_t Version() const { return integer(spec_->version); }
    std::int32_t RecordLength() const { return integer(spec_->record_length); }
    std::int32_t PointCount() const { return integer(spec_->point_count); }
    std::int32_t Run() const { return integer(spec_->run); }
    std::int32_t Set() const { return integer(spec_->set); }
    std::int32_t Position() const { return integer(spec_->position); }
    std::int32_t Grain() const { return integer(spec_->grain); }
    std::int32_t XCoord() const { return integer(spec_->x_coord); }
    std::int32_t YCoord() const { return integer(spec_->y_coord); }
    float DoseField() const { return bit_cast<float>(load_le32(bytes_ + spec_->dose.offset)); }
    void SetDoseField(float dose) {
        const std::uint32_t v = bit_cast<std::uint32_t>(dose);
        std::uint8_t* p = bytes_ + spec_->dose.offset;
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }

    // Byte 14 of the 507-byte layout; 0 in the others, which have no record type.
    std::uint8_t RecordType() const {
        return layout_ == BinRecordLayout::Header507 ? bytes_[kRecordTypeOffset507] : 0;
    }

    DiscKey Key() const { return {Run(), Set(), Position()}; }

    // Whether a pass multiplies this record's DoseField: a single-grain record with
    // data. Whole-disc records and records without data are copied as they are.
    bool corrects_dose() const { return Grain() != 0 && PointCount() != 0; }

    // Bytes of the data block that follows: 4 x PointCount, 0 for a count that is
    // zero or negative. 64-bit, so no count can overflow it.
    std::int64_t DataBlockLength() const {
        const std::int32_t count = PointCount();
        return count > 0 ? 4 * static_cast<std::int64_t>(count) : 0;
    }

    BinRecordLayout layout() const { return layout_; }
    std::size_t size() const { return spec_->header_size; }
    const std::uint8_t* data() const { return bytes_; }
    std::uint8_t* data() { return bytes_; }

  private:
    // Inline, as is everything here: the pass reads several fields of every record,
    // twice in a disc group, and where the layout is known at compile time each read
    // folds to a load at a fixed offset.
    std::int32_t integer(FieldSpec field) const {
        const std::uint8_t* p = bytes_ + field.offset;
        switch (field.type) {
            case FieldType::U8:
                return p[0];
            case FieldType::U16:
                return load_le16(p);
            case FieldType::I16:
                return static_cast<std::int16_t>(load_le16(p));
            case FieldType::I32:
                return static_cast<std::int32_t>(load_le32(p));
            case FieldType::F32:
                break;
        }
        return 0;
    }
    // Multi-byte values are little-endian and unaligned.
    static std::uint16_t load_le16(const std::uint8_t* p) {
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    static std::uint32_t load_le32(const std::uint8_t* p) {
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }

    BinRecordLayout layout_;
    const LayoutSpec* spec_;
    std::uint8_t* bytes_;
};

}  // namespace kalvenor
