#include "matrix/matrix_reader.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "matrix/data_line.hpp"
#include "matrix/file_bytes.hpp"
#include "matrix/line_splitting.hpp"
#include "matrix/text_decoding.hpp"
#include "matrix/value_parsing.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

// Lines 0 to 5 are a header that is never examined; rows follow from line 6 on.
constexpr std::size_t kHeaderLines = 6;
constexpr std::size_t kUsedLines = kHeaderLines + kMatrixSize;

void parse_row(std::string_view line, long long line_number, char32_t decimal_separator,
               std::array<double, kMatrixSize>& row) {
    const DataLineValues texts = split_data_line(line, line_number);
    for (std::size_t c = 0; c < texts.size(); ++c) {
        // Only a last value that ran on past the line's closing comma holds a comma;
        // that comma separates fields and is never a decimal separator.
        if (texts[c].find(',') != std::string_view::npos) fail(msg::not_a_valid_float(texts[c]));
        row[c] = parse_matrix_value(texts[c], decimal_separator);
    }
}

}  // namespace

CorrectionMatrix parse_correction_matrix(std::string_view file_bytes, char32_t decimal_separator) {
    const std::string text = decode_matrix_text(file_bytes);
    const std::vector<std::string_view> lines = split_lines(text, kUsedLines);

    CorrectionMatrix matrix{};
    for (std::size_t r = 0; r < matrix.size(); ++r) {
        const std::size_t index = kHeaderLines + r;
        if (index >= lines.size()) {
            fail(msg::list_index_out_of_bounds(static_cast<std::int64_t>(
                lines.size() < kHeaderLines ? kHeaderLines : lines.size())));
        }
        const auto line_number = static_cast<long long>(index) + 1;
        try {
            parse_row(lines[index], line_number, decimal_separator, matrix[r]);
        } catch (RunError& e) {
            e.at_line(line_number);
            throw;
        }
    }
    return matrix;
}

CorrectionMatrix read_correction_matrix(const std::filesystem::path& path,
                                        char32_t decimal_separator) {
    return parse_correction_matrix(read_file_bytes(path), decimal_separator);
}

}  // namespace kalvenor
