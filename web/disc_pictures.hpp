#pragma once
// What the page's pictures need of a pass beyond its outputs: each accepted disc
// group with its geometry, and the matrix cell of each grain it corrected.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "binfile/correction_pass.hpp"

namespace kalvenor::web {

struct DiscPicture {
    DiscKey key;
    std::uint64_t offset = 0;  // of the group's grain-1 record
    DiscGeometry geometry;
    std::size_t first_cell = 0;  // its grains' [grain, row, column] in DiscPictures::cells
    std::size_t grains = 0;
};

// Kept as the pass goes, through the pass's watchers. A disc has 100 grains and the
// pictures show one disc at a time, chosen from every disc of the file: a few grains
// more per disc are kept, about 0.7 KiB a disc, and so many discs (the demo's large
// files hold some 15,000 per GiB) that only files of several GiB, or of records
// without data, reach the limit, which the page then names.
class DiscPictures {
  public:
    static constexpr std::size_t kGrainsPerDisc = 200;
    static constexpr std::size_t kDiscsKept = 100000;

    // Watches the pass that `options` configures; this must outlive it.
    void watch(CorrectionOptions& options);

    const std::vector<DiscPicture>& discs() const { return discs_; }
    // [grain, row, column] triples of all discs, one after another.
    const std::vector<std::int16_t>& cells() const { return cells_; }

  private:
    std::vector<DiscPicture> discs_;
    std::vector<std::int16_t> cells_;
};

}  // namespace kalvenor::web
