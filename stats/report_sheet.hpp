#pragma once
// The statistics report laid out as it is written: lines of items, every number in
// its report form. The report text joins the items; the browser page shows the
// same items as a table, so both show the same numbers whatever the separator.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/statistics_data.hpp"

namespace kalvenor {

using ReportLine = std::vector<std::string>;

// One position's table, column by column: the label, x, y, angle and "1st diff angle"
// columns each become one line.
struct PositionLines {
    std::int32_t position = 0;
    std::array<ReportLine, 5> lines;
};

struct ReportSheet {
    // The overall block, empty without one: "BIN file: <name>", the title, the
    // headings and the values. Joined plainly: with a comma as decimal separator each
    // value brings a comma of its own.
    std::vector<ReportLine> overall;
    // Joined with the quoting rule; each followed by an empty line.
    std::vector<PositionLines> positions;
};

// `bin_file_name` is named in the overall block; `decimal_separator` is used only in
// its values line.
ReportSheet lay_out_report(const StatisticsData& data, std::string_view bin_file_name,
                           char32_t decimal_separator);

// The report text: every line followed by CR LF, the last one included; an empty
// sheet gives an empty text.
std::string report_as_text(const ReportSheet& sheet);

}  // namespace kalvenor
