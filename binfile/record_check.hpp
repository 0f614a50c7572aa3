#pragma once
// Records whose lengths the walk cannot follow. The walk steps from record to
// record by PointCount, a disc group's look-ahead by RecordLength; where the two
// disagree, or a length would not move forward, the two would part ways and the
// copy would be garbage, so such a file is refused ("Invalid record at byte N: ...",
// thrown with the record's byte offset N).
//
// The checks run on every record and are inline; only the refusal is not.

#include <cstdint>

#include "binfile/record_header.hpp"

namespace kalvenor {

[[noreturn]] void refuse_met_record(const BinRecordHeader& header, std::uint64_t offset);
[[noreturn]] void refuse_short_record(const BinRecordHeader& header, std::uint64_t offset);

// Every record the walk or a look-ahead meets. In the 447- and 507-byte layouts:
// PointCount must not be negative and RecordLength must be header size +
// 4 x PointCount. The 272-byte layout's 16-bit lengths need no check here.
inline void check_met_record(const BinRecordHeader& header, std::uint64_t offset) {
    if (header.layout() == BinRecordLayout::Header272) return;
    const std::int32_t count = header.PointCount();
    if (count < 0 || header.RecordLength() !=
                         static_cast<std::int64_t>(header.size()) + 4 * std::int64_t{count}) {
        refuse_met_record(header, offset);
    }
}

// Every record a look-ahead follows (those of its disc group), in addition: in the
// 272-byte layout RecordLength must cover at least the header, or the look-ahead
// would not move on. It is not compared with PointCount, as a 16-bit length wraps
// round for long data blocks. The walk itself never uses it.
inline void check_looked_ahead_record(const BinRecordHeader& header, std::uint64_t offset) {
    check_met_record(header, offset);
    if (header.RecordLength() < static_cast<std::int64_t>(header.size())) {
        refuse_short_record(header, offset);
    }
}

}  // namespace kalvenor
