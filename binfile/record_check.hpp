#pragma once
// Records whose lengths the walk cannot follow. The walk steps from record to
// record by PointCount, a disc group's look-ahead by the record's length; where
// RecordLength says otherwise, or PointCount is negative, the file is not what its
// header claims and the copy would be garbage, so such a file is refused ("Invalid
// record at byte N: ...", thrown with the record's byte offset N). A record that
// fails because it carries another layout's version than the file's first record
// is refused in words that say so. Region-of-interest records (record_layout.hpp)
// fail the measurement check by their lengths alone, so they are told apart only
// on that path: a record the check accepts is walked as it always was.
//
// The checks run on every record and are inline; only what follows a mismatch is not.

#include <cstdint>

#include "binfile/record_header.hpp"

namespace kalvenor {

// What the check found: a measurement record, walked through its fields, or a
// region-of-interest record, copied whole and belonging to no disc group.
struct MetRecord {
    std::uint64_t region_length = 0;  // of a region-of-interest record; 0 otherwise
    bool region_of_interest() const { return region_length != 0; }
};

// A record that failed the measurement check: a region-of-interest record, or refused.
MetRecord check_odd_record(const BinRecordHeader& header, std::uint64_t offset,
                           std::uint16_t first_version);

// Refuses the record at `offset` when its `version` is one of another layout than
// the file's (`layout`, that of `first_version`): the file joins several versions.
void refuse_joined_versions(std::uint16_t version, BinRecordLayout layout,
                            std::uint16_t first_version, std::uint64_t offset);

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
// layout, as 16 bits hold it), unless the record is a region-of-interest record.
// `first_version` is the Version of the file's first record.
inline MetRecord check_met_record(const BinRecordHeader& header, std::uint64_t offset,
                                  std::uint16_t first_version) {
    const std::int32_t count = header.PointCount();
    if (count >= 0) {
        const std::int64_t length =
            static_cast<std::int64_t>(header.size()) + 4 * std::int64_t{count};
        const std::int32_t stated = header.RecordLength();
        if (stated == length) return {};
        if (header.layout() == BinRecordLayout::Header272 &&
            overlong_length_as_stored(length, stated)) {
            return {};
        }
    }
    return check_odd_record(header, offset, first_version);
}

}  // namespace kalvenor
