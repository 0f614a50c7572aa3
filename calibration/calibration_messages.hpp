#pragma once
// The texts with which making or checking a matrix fails, in one place.

#include <cstdint>
#include <string>
#include <string_view>

namespace kalvenor::calibration::msg {

inline constexpr std::string_view kEmptyTable = "The doses table is empty: it has no header row";
inline constexpr std::string_view kNoDataRows = "The doses table has no rows of doses";
inline constexpr std::string_view kTooFewHoles =
    "Too few holes with doses: at least 3 are needed to fit a surface";
inline constexpr std::string_view kNoScatter =
    "No hole holds two grains and the table gives no standard errors, so the grains' "
    "scatter cannot be told";
inline constexpr std::string_view kNoGrainRecords =
    "The calibration data file holds no single-grain records with data";
inline constexpr std::string_view kBadMeanRate =
    "The fitted dose rate over the normalisation area is not positive";

// "The doses table has no column A or B"
std::string missing_column(std::string_view names);
// "column N (NAME): 'text' is not a number"
std::string not_a_number(std::size_t column, std::string_view name, std::string_view text);
// "column N (NAME): 'text' is not a whole number"
std::string not_a_whole_number(std::size_t column, std::string_view name, std::string_view text);
// "the row has N fields; the header has M"
std::string too_few_fields(std::size_t fields, std::size_t header_fields);
// "columns N and M both name NAME"
std::string repeated_column(std::size_t first, std::size_t second, std::string_view name);

}  // namespace kalvenor::calibration::msg
