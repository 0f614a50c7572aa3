#pragma once
// The texts with which the window and the command-line tool word what a
// correction pass did.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalvenor {
struct PassCounts;
struct BorrowedGeometry;
struct DiscGroup;
}  // namespace kalvenor

namespace kalvenor::msg {

inline constexpr std::string_view kIncompleteDiscGroup =
    "Dose field corrected bin-file can only be generated if grain 1-100 are all measured";

// kIncompleteDiscGroup followed by the disc and its odd reference grains: "... are all
// measured (run 160, set 3, position 34: grain 10 missing)"
std::string incomplete_disc_group(const DiscGroup& group);
// "grain 91 missing, grain 1 2 times": the reference grains not met exactly once.
std::string reference_grains_not_once(const DiscGroup& group);

// "Bin file Version  <n> is not supported" (two blanks after Version)
std::string unsupported_version(std::uint16_t version);

// "Dose field corrected bin-file <path> succesfully stored"
std::string corrected_file_stored(std::string_view output_path);

// "2400 single-grain records corrected in 24 disc groups, 48 records copied unchanged"
std::string pass_summary(const PassCounts& counts);

// Warnings about a pass that succeeded.
inline constexpr std::string_view kNothingCorrected =
    "nothing corrected: the file holds no single-grain records with data";
// "run 3, set 1, position 5: 100 single-grain records corrected with the geometry of
// run 2, set 1, position 5 (disc group at byte 123456); their own disc has no disc group
// there"
std::string borrowed_geometry(const BorrowedGeometry& borrowed);

// Every warning of a pass that succeeded, in the order above, without a prefix.
std::vector<std::string> pass_warnings(const PassCounts& counts,
                                       const std::vector<BorrowedGeometry>& borrowed);

// A data file named like a corrected copy (named_like_corrected_copy), refused until
// the user says to go on; each shell adds how to say so.
inline constexpr std::string_view kNamedLikeCorrectedCopy =
    "Not corrected: the name ends in _UniCorr, as a corrected copy's does, and correcting a "
    "corrected copy again multiplies every dose a second time.";
inline constexpr std::string_view kCorrectAgainOption = "Give --again to correct it all the same.";
inline constexpr std::string_view kCorrectAgainQuestion = "Correct it all the same?";

// A record whose lengths the walk cannot follow. Every such message starts with this.
inline constexpr std::string_view kInvalidRecord = "Invalid record";

// "Invalid record at byte <offset>: PointCount <n> is negative"
std::string invalid_record_negative_count(std::uint64_t offset, std::int32_t point_count);
// "Invalid record at byte <offset>: RecordLength <n> does not match PointCount <m>
// (expected <k>)"
std::string invalid_record_length(std::uint64_t offset, std::int32_t record_length,
                                  std::int32_t point_count, std::int64_t expected);
// "Invalid record at byte <offset>: RecordLength <n> does not match PointCount <m>
// (expected <k>, stored in 16 bits as <k mod 65536> or 65535)": a 272-byte-layout
// record too long for its 16-bit RecordLength.
std::string invalid_record_length_16_bit(std::uint64_t offset, std::int32_t record_length,
                                         std::int32_t point_count, std::int64_t expected,
                                         std::int64_t wrapped);

}  // namespace kalvenor::msg
