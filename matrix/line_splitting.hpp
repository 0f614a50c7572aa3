#pragma once
// Splits text into lines. A line ends at CR LF, at a lone LF or at a lone CR; a
// break at the very end of the text starts no further line; an empty line counts.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kalvenor {

// The first `max_lines` lines of `text` (fewer when the text has fewer), without
// their line breaks. The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text, std::size_t max_lines);

}  // namespace kalvenor
