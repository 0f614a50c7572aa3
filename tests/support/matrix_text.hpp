#pragma once
// Correction-matrix files for tests: six header lines, 119 data lines of a label
// and 119 values each followed by a comma, in any encoding and line end.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/correction_matrix.hpp"

namespace kalvenor::test {

enum class Encoding { kPlain, kUtf8Mark, kUtf16Le, kUtf16Be, kLatin1 };

// The text of the value in row r, column c.
using ValueText = std::function<std::u32string(int r, int c)>;

// A value for every cell that differs from its neighbours: 1.rrrccc.
std::u32string distinct_value(int r, int c);

// The nearest double to distinct_value(r, c), by the C library's own conversion.
double distinct_double(int r, int c);

// The matrix a file of distinct_value texts holds.
const CorrectionMatrix& distinct_doubles();

std::u32string ascii(std::string_view s);

// The lines of a well-formed file, without line ends. Header and labels carry
// characters outside ASCII (and commas in the header) to show they are not read.
std::vector<std::u32string> matrix_lines(const ValueText& value = distinct_value);

std::u32string join_lines(const std::vector<std::u32string>& lines,
                          std::u32string_view eol = U"\r\n");

std::string utf8(std::u32string_view text);

// The file's bytes: byte-order mark (where the encoding has one) and text. Latin-1
// keeps to U+00FF.
std::string encode(std::u32string_view text, Encoding encoding);

std::string matrix_file(const ValueText& value = distinct_value,
                        Encoding encoding = Encoding::kPlain, std::u32string_view eol = U"\r\n");

// A plain file, LF line ends, with `value` in every cell.
std::string uniform_matrix_file(const std::string& value);

}  // namespace kalvenor::test
