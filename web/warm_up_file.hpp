#pragma once
// The data file the core corrects to warm up: version-8 single-grain disc groups, as
// many as fill `size` bytes, made here so that the page's core needs nothing of the
// demo data. Every group is complete (grains 1-100 on a slightly shifted and turned
// grid), and each of twelve positions holds several runs, so that a pass with
// statistics goes through every step a real file takes it through.

#include <cstdint>
#include <vector>

namespace kalvenor::web {

// Enough records for the browser to find the pass's code worth compiling well, and
// little enough to be made and corrected in a fraction of a second; enough discs at
// every position for the report's overall block.
inline constexpr std::uint64_t kWarmUpBytes = std::uint64_t{8} << 20;

// Whole disc groups until at least `size` bytes; the same bytes for the same size.
std::vector<std::uint8_t> warm_up_file(std::uint64_t size);

}  // namespace kalvenor::web
