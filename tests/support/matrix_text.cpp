/*
 * Builds the text of correction-matrix files in memory and turns it into bytes. matrix_file chains
 * the steps: matrix_lines asks a callback for the text of each cell, join_lines puts a line end
 * after each line, the last one included, and encode makes the bytes. distinct_value and
 * distinct_double format the same digits, so what a reader makes of such a file can be compared
 * with distinct_doubles. uniform_matrix_file skips the chain and builds its bytes directly.
 */
#include "tests/support/matrix_text.hpp"

#include <cstdio>
#include <cstdlib>

#include "runtime/utf8.hpp"

namespace kalvenor::test {

std::u32string distinct_value(int r, int c) {
    char buf[16];
    // Zero-padding to three digits keeps row and column apart: row 7, column 42 gives 1.007042.
    std::snprintf(buf, sizeof buf, "1.%03d%03d", r, c);
    return std::u32string(buf, buf + std::string_view(buf).size());
}

double distinct_double(int r, int c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "1.%03d%03d", r, c);
    // The format's point is literal while strtod takes the decimal point of the current locale, so
    // this needs a locale that uses a point, as "C" does.
    return std::strtod(buf, nullptr);
}

std::u32string ascii(std::string_view s) {
    // Each char is widened as it is; where char is signed, a byte above 0x7F would become a huge
    // code point, so only ASCII may come in.
    return std::u32string(s.begin(), s.end());
}

std::vector<std::u32string> matrix_lines(const ValueText& value) {
    std::vector<std::u32string> lines;
    lines.push_back(U"Correction matrix, source 3 \u00b5Gy/s, \u00e9t\u00e9");
    for (int k = 1; k < 6; ++k)
        lines.push_back(U"header " + ascii(std::to_string(k)) + U",,,");
    for (int r = 0; r < kMatrixSize; ++r) {
        std::u32string line = U"y\u00b0=" + ascii(std::to_string(r)) + U",";
        for (int c = 0; c < kMatrixSize; ++c)
            line += value(r, c) + U",";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::u32string join_lines(const std::vector<std::u32string>& lines, std::u32string_view eol) {
    std::u32string text;
    for (const auto& l : lines) {
        text += l;
        text += eol;
    }
    return text;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        out += encode_utf8(c);
    return out;
}

std::string encode(std::u32string_view text, Encoding encoding) {
    std::string out;
    const auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        if (encoding == Encoding::kUtf16Le) {
            out += lo;
            out += hi;
        } else {
            out += hi;
            out += lo;
        }
    };
    switch (encoding) {
        case Encoding::kPlain:
            return utf8(text);
        case Encoding::kUtf8Mark:
            return "\xEF\xBB\xBF" + utf8(text);
        case Encoding::kLatin1:
            for (char32_t c : text)
                out += static_cast<char>(c);  // callers keep to U+00FF
            return out;
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be:
            // The mark goes through unit like the text and so takes its byte order: FF FE for
            // little-endian, FE FF for big-endian.
            unit(0xFEFF);
            for (char32_t c : text) {
                if (c < 0x10000) {
                    unit(c);
                } else {
                    // A surrogate pair: U+1F600 leaves 0xF600, whose upper part 0x3D gives D83D
                    // and lower ten bits 0x200 give DE00.
                    unit(0xD800 + ((c - 0x10000) >> 10));
                    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
                }
            }
            return out;
    }
    return out;
}

std::string matrix_file(const ValueText& value, Encoding encoding, std::u32string_view eol) {
    return encode(join_lines(matrix_lines(value), eol), encoding);
}

const CorrectionMatrix& distinct_doubles() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CorrectionMatrix m = [] {
        CorrectionMatrix e{};
        for (int r = 0; r < kMatrixSize; ++r) {
            for (int c = 0; c < kMatrixSize; ++c)
                e[r][c] = distinct_double(r, c);
        }
        return e;
    }();
    return m;
}

std::string uniform_matrix_file(const std::string& value) {
    std::string text = "h\nh\nh\nh\nh\nh\n";
    for (int r = 0; r < kMatrixSize; ++r) {
        text += "row";
        for (int c = 0; c < kMatrixSize; ++c)
            text += "," + value;
        text += ",\n";
    }
    return text;
}

}  // namespace kalvenor::test
