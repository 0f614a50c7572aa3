#pragma once
// What a data file holds as the correction pass sees it: its version and layout,
// its records and disc groups, and where and why a pass would be refused. Walks
// the file as the pass does, but writes nothing and reads no data blocks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "binfile/disc_geometry.hpp"
#include "binfile/pass_tally.hpp"
#include "binfile/record_layout.hpp"
#include "binfile/record_walk.hpp"

namespace kalvenor {

struct Refusal {
    std::optional<std::uint64_t> offset;  // of the record or disc group, where there is one
    std::string message;                  // the text the pass fails with
    std::string hint;                     // what it means in plain words; may be empty
};

struct DiscGroupSummary {
    DiscGroup group;
    std::optional<DiscGeometry> geometry;  // for a group the pass accepts
    std::string problem;                   // why the pass refuses the group; empty when it does not
    std::string note;  // something to know about an accepted group; may be empty
    // Single-grain records corrected with this group's geometry, its own disc's and
    // (listed in the summary's borrowed_geometry) other discs'.
    std::uint64_t corrects = 0;
};

struct BinFileSummary {
    std::filesystem::path path;  // absolute
    std::uint64_t size = 0;
    std::uint16_t version = 0;
    std::optional<BinRecordLayout> layout;  // empty: the version is not supported
    std::uint64_t records = 0;              // records walked
    std::vector<DiscGroupSummary> groups;
    bool walked_to_end = false;  // false when the records could not be followed further
    // The first thing a pass would stop at, without and with statistics. Failures
    // that depend on the matrix's values are not foreseen.
    std::optional<Refusal> refusal;
    std::optional<Refusal> refusal_with_statistics;
    // What a pass would report: its counts, and the records it would correct with
    // another disc's geometry.
    PassCounts counts;
    std::vector<BorrowedGeometry> borrowed_geometry;
};

// Fails as the pass does when the file cannot be opened or holds fewer than 2 bytes.
// Incomplete disc groups do not stop the scan, so that every group is listed.
BinFileSummary scan_bin_file(const std::filesystem::path& input);

}  // namespace kalvenor
