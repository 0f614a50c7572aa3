#include "stats/statistics_report.hpp"

#include <utility>

namespace kalvenor {

StatisticsReportParts build_statistics_report(const DiscPosList& list,
                                              std::string_view bin_file_name,
                                              char32_t decimal_separator) {
    StatisticsReportParts parts;
    parts.data = compute_statistics(list);
    parts.sheet = lay_out_report(parts.data, bin_file_name, decimal_separator);
    parts.text = report_as_text(parts.sheet);
    return parts;
}

std::string StatisticsReport(DiscPosList& list, std::string_view bin_file_name,
                             char32_t decimal_separator) {
    std::string text = build_statistics_report(list, bin_file_name, decimal_separator).text;
    list.clear();
    return text;
}

}  // namespace kalvenor
