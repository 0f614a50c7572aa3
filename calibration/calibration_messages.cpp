#include "calibration/calibration_messages.hpp"

namespace kalvenor::calibration::msg {

std::string missing_column(std::string_view names) {
    return "The doses table has no column " + std::string(names);
}

std::string not_a_number(std::size_t column, std::string_view name, std::string_view text) {
    return "column " + std::to_string(column) + " (" + std::string(name) + "): '" +
           std::string(text) + "' is not a number";
}

std::string not_a_whole_number(std::size_t column, std::string_view name, std::string_view text) {
    return "column " + std::to_string(column) + " (" + std::string(name) + "): '" +
           std::string(text) + "' is not a whole number";
}

std::string too_few_fields(std::size_t fields, std::size_t header_fields) {
    return "the row has " + std::to_string(fields) + " fields; the header has " +
           std::to_string(header_fields);
}

std::string repeated_column(std::size_t first, std::size_t second, std::string_view name) {
    return "columns " + std::to_string(first) + " and " + std::to_string(second) + " both name " +
           std::string(name);
}

}  // namespace kalvenor::calibration::msg
