/*
 * Maps a version number to the record-header layout that versions sharing the same field offsets
 * use.
 */
#include "binfile/record_layout.hpp"

namespace kalvenor {

std::optional<BinRecordLayout> layout_for_version(std::uint16_t version) {
    switch (version) {
        case 3:
        case 4:
            return BinRecordLayout::Header272;
        case 6:
        case 7:
            return BinRecordLayout::Header447;
        case 8:
            return BinRecordLayout::Header507;
        // Version 5 lands here too, so callers must handle an empty result.
        default:
            return std::nullopt;
    }
}

}  // namespace kalvenor
