#pragma once
// Sizes as people type them: "4096", "256M", "1G", "1GiB".

#include <cstdint>
#include <optional>
#include <string_view>

namespace kalvenor::demo {

// Digits, then optionally a unit: K, M, G or T (powers of 1024), each optionally
// followed by "B" or "iB", or "B" alone; letters in either case. Empty for
// anything else, for zero, and for a size beyond 64 bits.
std::optional<std::uint64_t> parse_byte_size(std::string_view text);

}  // namespace kalvenor::demo
