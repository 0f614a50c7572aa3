/*
 * Builds the texts about a pass by joining fixed words with counts, disc keys and byte offsets.
 * Two small helpers, one for a number with its noun and one for a disc, keep the wording alike
 * between messages. Longer messages are built on shorter ones, so a change to the inner text also
 * shows in the outer: the incomplete-group text encloses the grain list, and the 16-bit length
 * text extends the plain length text.
 */
#include "binfile/pass_messages.hpp"

#include "binfile/disc_geometry.hpp"
#include "binfile/pass_tally.hpp"
#include "binfile/record_walk.hpp"

namespace kalvenor::msg {

std::string unsupported_version(std::uint16_t version) {
    return "Bin file Version  " + std::to_string(version) + " is not supported";
}

std::string corrected_file_stored(std::string_view output_path) {
    return "Dose field corrected bin-file " + std::string(output_path) + " succesfully stored";
}

namespace {

// "1 record", "2 records"
std::string counted(std::uint64_t n, std::string_view thing) {
    // The "s" goes at the very end, so `thing` must end in a noun with a regular plural; 0 takes
    // the plural too, as in "0 records".
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

std::string disc_text(const DiscKey& key) {
    return "run " + std::to_string(key.run) + ", set " + std::to_string(key.set) + ", position " +
           std::to_string(key.position);
}

}  // namespace

std::string reference_grains_not_once(const DiscGroup& group) {
    std::string text;
    for (std::size_t i = 0; i < kReferenceGrains.size(); ++i) {
        // found[i] is the number of times kReferenceGrains[i] was met; a group with 1 everywhere
        // gives an empty text.
        if (group.found[i] == 1) continue;
        if (!text.empty()) text += ", ";
        text +=
            "grain " + std::to_string(kReferenceGrains[i]) +
            (group.found[i] == 0 ? " missing" : " " + std::to_string(group.found[i]) + " times");
    }
    return text;
}

std::string incomplete_disc_group(const DiscGroup& group) {
    return std::string(kIncompleteDiscGroup) + " (" + disc_text(group.key) + ": " +
           reference_grains_not_once(group) + ")";
}

std::string pass_summary(const PassCounts& counts) {
    return counted(counts.corrected, "single-grain record") + " corrected in " +
           counted(counts.groups, "disc group") + ", " + counted(counts.unchanged, "record") +
           " copied unchanged";
}

std::vector<std::string> pass_warnings(const PassCounts& counts,
                                       const std::vector<BorrowedGeometry>& borrowed) {
    std::vector<std::string> warnings;
    // With a PassTally's figures this warning comes alone, since the tally lists a borrowed
    // geometry only for records it has also counted as corrected.
    if (counts.corrected == 0) warnings.emplace_back(kNothingCorrected);
    for (const BorrowedGeometry& b : borrowed)
        warnings.push_back(borrowed_geometry(b));
    return warnings;
}

std::string borrowed_geometry(const BorrowedGeometry& borrowed) {
    return disc_text(borrowed.records) + ": " + counted(borrowed.count, "single-grain record") +
           " corrected with the geometry of " + disc_text(borrowed.group) +
           " (disc group at byte " + std::to_string(borrowed.group_offset) +
           "); their own disc has no disc group there";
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

std::string invalid_record_length_16_bit(std::uint64_t offset, std::int32_t record_length,
                                         std::int32_t point_count, std::int64_t expected,
                                         std::int64_t wrapped) {
    std::string text = invalid_record_length(offset, record_length, point_count, expected);
    // Reopens the "(expected ...)" part, so the shorter text must go on ending in exactly one
    // closing parenthesis. With PointCount 20000 the length is 272 + 80000 = 80272, which wraps to
    // 14736: "(expected 80272, stored in 16 bits as 14736 or 65535)".
    text.pop_back();  // the closing parenthesis
    return text + ", stored in 16 bits as " + std::to_string(wrapped) + " or 65535)";
}

}  // namespace kalvenor::msg
