/*
 * Builds the matrix reader's error and hint texts from line and column numbers that arrive already
 * counted from 1; they are printed unchanged.
 */
#include "matrix/matrix_messages.hpp"

#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::msg {

std::string too_few_matrix_values(std::int64_t line, std::int64_t count) {
    // The count can be 0: split_data_line passes 1 - 1 for a label with just a closing separator.
    return "Line " + std::to_string(line) + " holds " + std::to_string(count) +
           (count == 1 ? " value" : " values") + ", not the 119 a data line needs";
}

std::string mixed_field_separators(std::int64_t line, std::int64_t first_line) {
    return "Line " + std::to_string(line) + " separates its values with commas, line " +
           std::to_string(first_line) +
           " with semicolons: every data line must use the same separator";
}

std::string empty_field_place(std::int64_t line, std::int64_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " is empty";
}

// split_data_line passes 119 + 2 = 121, the first column past the label and the values.
std::string extra_field_place(std::int64_t line, std::int64_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) +
           " is a value too many";
}

std::string matrix_file_too_large(const std::filesystem::path& path) {
    // The size is fixed text, so a change to kMaxMatrixFileBytes must be repeated here.
    return cannot_open_file(shown_path(path),
                            "It holds more than 64 MiB, more than any correction matrix file");
}

}  // namespace kalvenor::msg
