#pragma once
// Reads a correction-matrix CSV file. The whole file is parsed into a new matrix
// that is returned complete, or a RunError is thrown; nothing is ever half read.
// An error about one line carries that line's 1-based number in RunError::line.

#include <filesystem>
#include <string_view>

#include "matrix/correction_matrix.hpp"

namespace kalvenor {

// The file's bytes, decoded and parsed. `decimal_separator` is the locale's or the
// chosen character that separates a value's integer part from its fraction; a full
// stop always does too. Fields are split at commas, or at semicolons in a file whose
// first data line is semicolon-separated (matrix/field_separator.hpp), where a
// comma is read as a decimal separator as well.
CorrectionMatrix parse_correction_matrix(std::string_view file_bytes, char32_t decimal_separator);

// Opens and reads the whole file, then parses it. A file that cannot be opened or
// read fails with "Cannot open file \"<absolute path>\". <reason>".
CorrectionMatrix read_correction_matrix(const std::filesystem::path& path,
                                        char32_t decimal_separator);

}  // namespace kalvenor
