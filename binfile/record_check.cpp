#include "binfile/record_check.hpp"

#include "binfile/pass_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
[[noreturn]] void refuse(const std::string& message, std::uint64_t offset) {
    throw RunError(message).at_offset(offset).naming_its_place();
}
}  // namespace

void refuse_met_record(const BinRecordHeader& header, std::uint64_t offset) {
    const std::int32_t count = header.PointCount();
    if (count < 0) refuse(msg::invalid_record_negative_count(offset, count), offset);
    const std::int64_t expected =
        static_cast<std::int64_t>(header.size()) + 4 * std::int64_t{count};
    if (header.layout() == BinRecordLayout::Header272 && expected > kLongest16BitLength) {
        refuse(msg::invalid_record_length_16_bit(offset, header.RecordLength(), count, expected,
                                                 expected & kLongest16BitLength),
               offset);
    }
    refuse(msg::invalid_record_length(offset, header.RecordLength(), count, expected), offset);
}

}  // namespace kalvenor
