#pragma once
// The statistics report's fixed texts, exactly as they appear in it.

#include <cstddef>
#include <string_view>

namespace kalvenor::report_text {

inline constexpr std::string_view kTooFew = "There are too few disc positions to do statistics on.";
inline constexpr std::string_view kPValue = "p-value";
inline constexpr std::string_view kTStat = "t-stat";
inline constexpr std::string_view kCount = "N";
inline constexpr std::string_view kMean = "Mean";
inline constexpr std::string_view kStandardError = "SE";
inline constexpr std::string_view kStandardDeviation = "SD";
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kAngle = "angle";
inline constexpr std::string_view kDiffAngle = "1st diff angle";

inline constexpr std::string_view kBinFile = "BIN file: ";
inline constexpr std::string_view kOverallTitle =
    "Statistics for first diff angle for all valid disc positions:";
// The overall block's lines after the first start with this many empty items.
inline constexpr std::size_t kOverallIndent = 3;

inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace kalvenor::report_text
