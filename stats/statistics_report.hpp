#pragma once

#include <string>
#include <string_view>

#include "stats/disc_pos.hpp"
#include "stats/report_sheet.hpp"
#include "stats/statistics_data.hpp"

namespace kalvenor {

// The report on a pass's discs three ways: its numbers, its lines of items, its text.
struct StatisticsReportParts {
    StatisticsData data;
    ReportSheet sheet;
    std::string text;
};

// The report on the discs of `list`. `bin_file_name` is named in the overall block;
// `decimal_separator` is used only in the overall values line.
StatisticsReportParts build_statistics_report(const DiscPosList& list,
                                              std::string_view bin_file_name,
                                              char32_t decimal_separator);

// The report text (UTF-8, CR LF after every line) on the discs of `list`, which it
// empties once the text is built.
std::string StatisticsReport(DiscPosList& list, std::string_view bin_file_name,
                             char32_t decimal_separator);

}  // namespace kalvenor
