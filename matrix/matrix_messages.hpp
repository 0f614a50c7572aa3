#pragma once
// The matrix reader's own texts. The run-time errors it shares with the rest of the
// system ("Range check error", "List index out of bounds (%d)", the conversion and
// open errors) are in runtime/run_error.hpp.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kalvenor::msg {

// "Line <line> holds <count> values, not the 119 a data line needs": a data line
// with fewer than 119 commas. `line` counts from 1, as an editor does.
std::string too_few_matrix_values(std::int64_t line, std::int64_t count);

// "Line <line> separates its values with commas, line <first_line> with semicolons:
// every data line must use the same separator": a comma-separated data line in a
// file whose first data line (`first_line`) is semicolon-separated.
std::string mixed_field_separators(std::int64_t line, std::int64_t first_line);

// What names a matrix's empty or extra field where the exact text cannot, for the
// failure's hint: "line 50, column 37 is empty" and "line 50, column 121 is a value
// too many". Columns count from 1, the label's being the first, as a spreadsheet
// shows them.
std::string empty_field_place(std::int64_t line, std::int64_t column);
std::string extra_field_place(std::int64_t line, std::int64_t column);

// "Cannot open file \"<absolute path>\". It holds more than 64 MiB, more than any
// correction matrix file"
std::string matrix_file_too_large(const std::filesystem::path& path);

}  // namespace kalvenor::msg
