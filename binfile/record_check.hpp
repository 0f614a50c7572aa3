#pragma once
// Records whose lengths the walk cannot follow. The walk steps from record to
// record by PointCount, a disc group's look-ahead by the record's length; where
// RecordLength says otherwise, or PointCount is negative, the file is not what its
// header claims and the copy would be garbage, so such a file is refused ("Invalid
// record at byte N: ...", thrown with the record's byte offset N).
//
// The checks run on every record and are inline; only the refusal is not.

#include <cstdint>

#include "binfile/record_header.hpp"

namespace kalvenor {

[[noreturn]] void refuse_met_record(const BinRecordHeader& header, std::uint64_t offset);

// The largest length the 272-byte layout's 16-bit RecordLength can state.
inline constexpr std::int64_t kLongest16BitLength = 0xFFFF;

// Whether `stated` is how a 16-bit RecordLength holds a record of `length` bytes
// that is too long for it: writers store such a length wrapped round (its low 16
// bits) or capped at 65,535. Either is taken.
constexpr bool overlong_length_as_stored(std::int64_t length, std::int32_t stated) {
    return length > kLongest16BitLength &&
           (stated == (length & kLongest16BitLength) || stated == kLongest16BitLength);
}

// Every record the walk or a look-ahead meets, in every layout: PointCount must not
// be negative and RecordLength must be header size + 4 x PointCount (in the 272-byte
// layout, as 16 bits hold it).
inline void check_met_record(const BinRecordHeader& header, std::uint64_t offset) {
    const std::int32_t count = header.PointCount();
    if (count < 0) refuse_met_record(header, offset);
    const std::int64_t length = static_cast<std::int64_t>(header.size()) + 4 * std::int64_t{count};
    const std::int32_t stated = header.RecordLength();
    if (stated == length) return;
    if (header.layout() == BinRecordLayout::Header272 &&
        overlong_length_as_stored(length, stated)) {
        return;
    }
    refuse_met_record(header, offset);
}

}  // namespace kalvenor
