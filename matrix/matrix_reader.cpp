#include "matrix/matrix_reader.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "matrix/data_line.hpp"
#include "matrix/field_separator.hpp"
#include "matrix/file_bytes.hpp"
#include "matrix/line_splitting.hpp"
#include "matrix/matrix_messages.hpp"
#include "matrix/text_decoding.hpp"
#include "matrix/value_parsing.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

// Lines 0 to 5 are a header that is never examined; rows follow from line 6 on.
constexpr std::size_t kHeaderLines = 6;
constexpr std::size_t kUsedLines = kHeaderLines + kMatrixSize;
constexpr long long kFirstDataLineNumber = kHeaderLines + 1;

// How every data line of one file is read, decided from its first data line.
struct LineForm {
    char separator = kCommaSeparator;
    char32_t decimal_separator = U'.';
    char32_t other_decimal_separator = U'.';  // a comma where fields are split at semicolons
};

LineForm line_form_of(std::string_view first_data_line, char32_t decimal_separator) {
    const char separator = field_separator_of(first_data_line, decimal_separator);
    return {separator, decimal_separator, separator == kSemicolonSeparator ? U',' : U'.'};
}

void parse_row(std::string_view line, long long line_number, const LineForm& form,
               std::array<double, kMatrixSize>& row) {
    if (form.separator == kSemicolonSeparator && looks_comma_separated(line)) {
        throw RunError(FailureCode::MixedSeparators,
                       msg::mixed_field_separators(line_number, kFirstDataLineNumber))
            .naming_its_place();
    }
    const DataLineValues texts = split_data_line(line, line_number, form.separator);
    for (std::size_t c = 0; c < texts.size(); ++c) {
        // Only a last value that ran on past the line's closing separator holds one;
        // it separates fields and is never a decimal separator.
        if (texts[c].find(form.separator) != std::string_view::npos) {
            fail(FailureCode::InvalidValue, msg::not_a_valid_float(texts[c]));
        }
        try {
            row[c] =
                parse_matrix_value(texts[c], form.decimal_separator, form.other_decimal_separator);
        } catch (RunError& e) {
            // The label is column 1: value c is column c + 2.
            if (e.code == FailureCode::EmptyValue)
                e.with_hint(msg::empty_field_place(line_number, static_cast<long long>(c) + 2));
            throw;
        }
    }
}

}  // namespace

CorrectionMatrix parse_correction_matrix(std::string_view file_bytes, char32_t decimal_separator) {
    const std::string text = decode_matrix_text(file_bytes);
    const std::vector<std::string_view> lines = split_lines(text, kUsedLines);

    CorrectionMatrix matrix{};
    LineForm form;
    for (std::size_t r = 0; r < matrix.size(); ++r) {
        const std::size_t index = kHeaderLines + r;
        if (index >= lines.size()) {
            fail(FailureCode::MatrixTooShort,
                 msg::list_index_out_of_bounds(static_cast<std::int64_t>(
                     lines.size() < kHeaderLines ? kHeaderLines : lines.size())));
        }
        if (r == 0) form = line_form_of(lines[index], decimal_separator);
        const auto line_number = static_cast<long long>(index) + 1;
        try {
            parse_row(lines[index], line_number, form, matrix[r]);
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
