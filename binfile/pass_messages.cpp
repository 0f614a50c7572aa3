#include "binfile/pass_messages.hpp"

namespace kalvenor::msg {

std::string unsupported_version(std::uint16_t version) {
    return "Bin file Version  " + std::to_string(version) + " is not supported";
}

std::string corrected_file_stored(std::string_view output_path) {
    return "Dose field corrected bin-file " + std::string(output_path) + " succesfully stored";
}

std::string invalid_record_negative_count(std::uint64_t offset, std::int32_t point_count) {
    return std::string(kInvalidRecord) + " at byte " + std::to_string(offset) + ": PointCount " +
           std::to_string(point_count) + " is negative";
}

std::string invalid_record_length(std::uint64_t offset, std::int32_t record_length,
                                  std::int32_t point_count, std::int64_t expected) {
    return std::string(kInvalidRecord) + " at byte " + std::to_string(offset) + ": RecordLength " +
           std::to_string(record_length) + " does not match PointCount " +
           std::to_string(point_count) + " (expected " + std::to_string(expected) + ")";
}

std::string invalid_record_too_short(std::uint64_t offset, std::int32_t record_length,
                                     std::size_t header_size) {
    return std::string(kInvalidRecord) + " at byte " + std::to_string(offset) + ": RecordLength " +
           std::to_string(record_length) + " is shorter than its " + std::to_string(header_size) +
           "-byte header";
}

}  // namespace kalvenor::msg
