#pragma once
// What a correction pass did, counted as it goes: records corrected and copied
// unchanged, disc groups accepted, and single-grain records corrected with the
// geometry of another disc's group (their own disc has no disc group where they
// stand, so the geometry in force is a neighbour's).

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "binfile/record_header.hpp"

namespace kalvenor {

struct PassCounts {
    std::uint64_t corrected = 0;  // records whose DoseField was multiplied
    std::uint64_t groups = 0;     // disc groups accepted
    std::uint64_t unchanged = 0;  // records copied as they are, regions of interest included
    std::uint64_t regions = 0;    // region-of-interest records (copied as they are)
};

struct BorrowedGeometry {
    DiscKey records;                 // the disc the records belong to
    DiscKey group;                   // the disc group whose geometry they were corrected with
    std::uint64_t group_offset = 0;  // of that group's grain-1 record
    std::uint64_t count = 0;
};

class PassTally {
  public:
    // A disc group was accepted: its geometry is in force from here on.
    void group_accepted(const DiscKey& key, std::uint64_t offset) {
        ++counts_.groups;
        group_ = key;
        group_offset_ = offset;
    }

    // A record was corrected (`corrected`) or copied as it is.
    void record(const DiscKey& key, bool corrected) {
        if (!corrected) {
            ++counts_.unchanged;
            return;
        }
        ++counts_.corrected;
        if (key != group_) borrowed(key);
    }

    // A region-of-interest record was copied as it is.
    void region_of_interest() {
        ++counts_.unchanged;
        ++counts_.regions;
    }

    const PassCounts& counts() const { return counts_; }
    // In the order first met.
    const std::vector<BorrowedGeometry>& borrowed_geometry() const { return borrowed_; }

  private:
    void borrowed(const DiscKey& key);

    PassCounts counts_;
    DiscKey group_;
    std::uint64_t group_offset_ = 0;
    std::vector<BorrowedGeometry> borrowed_;
    // Index into borrowed_ by (records' disc, group offset).
    std::map<std::pair<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::uint64_t>,
             std::size_t>
        index_;
};

}  // namespace kalvenor
