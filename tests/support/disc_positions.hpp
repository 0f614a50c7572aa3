#pragma once
// Disc positions for the statistics tests: discs of set 1 at one carousel
// position, and the seven discs of the report's worked example.

#include <cstdint>
#include <vector>

#include "stats/disc_pos.hpp"

namespace kalvenor::test {

struct Disc {
    std::int32_t run;
    double x, y, a;
};

// Appends `discs` as discs of set 1 at `position`.
inline void add_discs(DiscPosList& list, std::int32_t position, const std::vector<Disc>& discs) {
    for (const Disc& d : discs)
        list.push_back(
            TDiscPos{.pos = position, .run = d.run, .zet = 1, .x = d.x, .y = d.y, .a = d.a});
}

inline DiscPosList discs_at(std::int32_t position, const std::vector<Disc>& discs) {
    DiscPosList list;
    add_discs(list, position, discs);
    return list;
}

// Seven discs whose report passes the outlier test and has an overall block.
inline const std::vector<Disc> kSevenDiscs = {
    {1, 1012.4, 987.6, 0.52}, {2, 1013.1, 986.9, 0.61}, {3, 1011.8, 987.2, 0.47},
    {4, 1012.6, 988.1, 0.66}, {5, 1012.2, 987.4, 0.73}, {6, 1011.9, 986.8, 0.70},
    {7, 1012.7, 987.9, 0.84},
};

}  // namespace kalvenor::test
