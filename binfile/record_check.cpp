#include "binfile/record_check.hpp"

#include <optional>

#include "binfile/pass_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

[[noreturn]] void refuse(FailureCode code, const std::string& message, std::uint64_t offset) {
    throw RunError(code, message).at_offset(offset).naming_its_place();
}

// The length of a region-of-interest record, or empty when the header is none.
std::optional<std::int64_t> region_of_interest_length(const BinRecordHeader& header) {
    if (header.RecordType() != kRegionOfInterestType) return std::nullopt;
    const std::int32_t regions = header.PointCount();
    if (regions < 1) return std::nullopt;
    const std::int64_t length =
        static_cast<std::int64_t>(header.size()) + kRegionBlockSize * std::int64_t{regions};
    const std::int32_t stated = header.RecordLength();
    if (stated != length && stated != 0) return std::nullopt;
    return length;
}

}  // namespace

// A record of another layout's version has its lengths elsewhere, and the walk,
// which keeps the first record's layout, cannot follow the file. (Versions of the
// same layout are walked alike, and a version no layout has is damage rather than a
// joined file.)
void refuse_joined_versions(std::uint16_t version, BinRecordLayout layout,
                            std::uint16_t first_version, std::uint64_t offset) {
    if (version == first_version) return;
    const std::optional<BinRecordLayout> its = layout_for_version(version);
    if (its && *its != layout)
        refuse(FailureCode::VersionsJoined, msg::versions_joined(first_version, offset, version),
               offset);
}

MetRecord check_odd_record(const BinRecordHeader& header, std::uint64_t offset,
                           std::uint16_t first_version) {
    if (const std::optional<std::int64_t> length = region_of_interest_length(header))
        return {static_cast<std::uint64_t>(*length)};
    refuse_joined_versions(static_cast<std::uint16_t>(header.Version()), header.layout(),
                           first_version, offset);
    const std::int32_t count = header.PointCount();
    if (count < 0)
        refuse(FailureCode::InvalidRecord, msg::invalid_record_negative_count(offset, count),
               offset);
    const std::int64_t expected =
        static_cast<std::int64_t>(header.size()) + 4 * std::int64_t{count};
    if (header.layout() == BinRecordLayout::Header272 && expected > kLongest16BitLength) {
        refuse(FailureCode::InvalidRecord,
               msg::invalid_record_length_16_bit(offset, header.RecordLength(), count, expected,
                                                 expected & kLongest16BitLength),
               offset);
    }
    refuse(FailureCode::InvalidRecord,
           msg::invalid_record_length(offset, header.RecordLength(), count, expected), offset);
}

}  // namespace kalvenor
