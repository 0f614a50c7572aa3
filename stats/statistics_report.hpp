#pragma once

#include <string>
#include <string_view>

#include "stats/disc_pos.hpp"

namespace kalvenor {

// The report text (UTF-8, CR LF after every line) on the discs of `list`, which it
// empties once the text is built. `bin_file_name` is named in the overall block;
// `decimal_separator` is used only in the overall values line.
std::string StatisticsReport(DiscPosList& list, std::string_view bin_file_name,
                             char32_t decimal_separator);

}  // namespace kalvenor
