/*
 * Sets two watchers that fill discs_ and cells_ during a pass: one opens a disc, the other appends
 * its grains' cells.
 */
#include "web/disc_pictures.hpp"

namespace kalvenor::web {

void DiscPictures::watch(CorrectionOptions& options) {
    options.watch.group = [this](const DiscGroup& group, const DiscGeometry& geometry) {
        if (discs_.size() < kDiscsKept)
            discs_.push_back({group.key, group.offset, geometry, cells_.size() / 3, 0});
    };
    options.watch.corrected = [this](const BinRecordHeader& header, MatrixCell cell) {
        if (discs_.empty()) return;
        DiscPicture& d = discs_.back();
        // Once kDiscsKept is reached the last kept disc stays at the back, and the key test keeps
        // later discs' grains out of it.
        if (d.grains >= kGrainsPerDisc || header.Key() != d.key) return;
        cells_.insert(cells_.end(), {static_cast<std::int16_t>(header.Grain()),
                                     static_cast<std::int16_t>(cell.row),
                                     static_cast<std::int16_t>(cell.column)});
        ++d.grains;
    };
}

}  // namespace kalvenor::web
