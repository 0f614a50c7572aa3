#include "binfile/pass_tally.hpp"

namespace kalvenor {

void PassTally::borrowed(const DiscKey& key) {
    // The records of one disc mostly come together: try the latest entry first.
    if (!borrowed_.empty()) {
        BorrowedGeometry& last = borrowed_.back();
        if (last.records == key && last.group_offset == group_offset_) {
            ++last.count;
            return;
        }
    }
    const auto [at, added] = index_.try_emplace(
        {std::tuple{key.run, key.set, key.position}, group_offset_}, borrowed_.size());
    if (added) {
        borrowed_.push_back({.records = key, .group = group_, .group_offset = group_offset_});
    }
    ++borrowed_[at->second].count;
}

}  // namespace kalvenor
