/*
 * Checks how correction matrix files are decoded, split into fields and turned into numbers, and
 * which error each malformed file gives. A file has six header lines and then 119 data lines, each
 * a label and 119 values. Most tests build such lines as UTF-32 text, change a few, join and
 * encode them, and hand the bytes to the parser. Good files are compared with a matrix whose cells
 * all differ; bad ones go through a table of expected messages and line numbers. The last group
 * reads real files, links, pipes and devices from a folder made for each test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "matrix/file_bytes.hpp"
#include "matrix/matrix_messages.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/run_error.hpp"
#include "tests/support/error_capture.hpp"
#include "tests/support/matrix_text.hpp"
#include "tests/support/other_user.hpp"

namespace kalvenor {
namespace {

using test::distinct_double;
using test::distinct_value;
using test::encode;
using test::Encoding;
using test::join_lines;
using test::matrix_file;
using test::matrix_lines;

// Compares exactly, without a tolerance. Since each cell's value spells its row and column (row
// 14, column 3 is 1.014003), a shifted or transposed matrix cannot pass. The counter goes up only
// on a mismatch and stops the output after three cells, so a wholly wrong matrix does not print
// 14161 failures.
void expect_distinct(const CorrectionMatrix& m, const std::string& what) {
    const CorrectionMatrix& expected = test::distinct_doubles();
    int wrong = 0;
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            if (m[r][c] != expected[r][c] && ++wrong <= 3) {
                ADD_FAILURE() << what << ": cell (" << r << ", " << c << ") is " << m[r][c];
            }
        }
    }
}

TEST(ParseCorrectionMatrix, EveryEncodingAndLineEnd) {
    const std::pair<Encoding, const char*> encodings[] = {
        {Encoding::kPlain, "plain UTF-8"}, {Encoding::kUtf8Mark, "UTF-8 with mark"},
        {Encoding::kUtf16Le, "UTF-16 LE"}, {Encoding::kUtf16Be, "UTF-16 BE"},
        {Encoding::kLatin1, "Latin-1"},
    };
    const std::pair<std::u32string, const char*> line_ends[] = {
        {U"\r\n", "CR LF"}, {U"\n", "LF"}, {U"\r", "CR"}};
    const auto lines = matrix_lines();
    for (const auto& [encoding, encoding_name] : encodings) {
        for (const auto& [eol, eol_name] : line_ends) {
            std::u32string text = join_lines(lines, eol);
            const std::string what = std::string(encoding_name) + ", " + eol_name;
            expect_distinct(parse_correction_matrix(encode(text, encoding), U'.'), what);
            // The break is cut from the UTF-32 text before encoding, so eol.size() counts the
            // right units for every encoding: two for CR LF, one for the others.
            text.resize(text.size() - eol.size());  // no break after the last line
            expect_distinct(parse_correction_matrix(encode(text, encoding), U'.'),
                            what + ", no final break");
        }
    }
}

TEST(ParseCorrectionMatrix, LaterLinesHeaderAndLabelsAreNotRead) {
    auto lines = matrix_lines();
    // This character lies beyond the Basic Multilingual Plane and takes two UTF-16 units, so the
    // header also puts a surrogate pair through the decoder.
    lines[0] = U"\U0001F600 anything, even \"quotes\"\t";
    lines[5] = U"";
    // Keeping the line from its first comma on changes the label alone; the 119 values of row 0
    // stay in place and are still compared.
    lines[6] = U"label with blanks and \u00e9" + lines[6].substr(lines[6].find(U','));
    lines.push_back(U"not a matrix line,x,,,");
    lines.push_back(U"");
    expect_distinct(parse_correction_matrix(encode(join_lines(lines), Encoding::kUtf16Le), U'.'),
                    "extra lines");
}

TEST(ParseCorrectionMatrix, BlanksExponentsAndBothSeparators) {
    // The form depends on (r + c) % 4, so neighbouring fields differ in blanks, sign and exponent.
    // Cell (2, 3) gets 5 % 4 = 1, "-2.5E+1", and must read as -25, the entry at index 1 of
    // point_expected.
    const auto point_value = [](int r, int c) -> std::u32string {
        switch ((r + c) % 4) {
            case 0:
                return U"  1.5e-3 ";
            case 1:
                return U"-2.5E+1";
            case 2:
                return U"+.25";
            default:
                return U"7";
        }
    };
    const auto comma_value = [](int r, int c) -> std::u32string {
        return (r + c) % 2 == 0 ? U" 1e-3" : U"-4 ";  // a comma cannot stand inside a field
    };
    const CorrectionMatrix point = parse_correction_matrix(matrix_file(point_value), U'.');
    const CorrectionMatrix comma = parse_correction_matrix(matrix_file(comma_value), U',');
    const double point_expected[] = {0.0015, -25.0, 0.25, 7.0};
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            ASSERT_EQ(point[r][c], point_expected[(r + c) % 4]) << r << "," << c;
            ASSERT_EQ(comma[r][c], (r + c) % 2 == 0 ? 0.001 : -4.0) << r << "," << c;
        }
    }
}

// The file's lines with line `index` replaced, and only its first `count` lines.
std::vector<std::u32string> with_line(std::size_t index, std::u32string line) {
    auto lines = matrix_lines();
    lines[index] = std::move(line);
    return lines;
}
std::vector<std::u32string> first_lines(std::size_t count) {
    // Cuts after the given number of lines; 6 leaves the header alone and 125 would be the whole
    // file.
    auto lines = matrix_lines();
    lines.resize(count);
    return lines;
}

// Row 0's line (line index 6) built from a label and the given fields.
std::u32string data_line(std::size_t values, std::u32string_view after = U",") {
    // Each value brings the comma before it, and `after` adds its own. A complete line is
    // data_line(119) with 119 + 1 = 120 commas; data_line(120) has 121, while data_line(117) and
    // data_line(118, U"") both have 118 but hold 117 and 118 values.
    std::u32string line = U"r0";
    for (std::size_t c = 0; c < values; ++c)
        line += U"," + distinct_value(0, static_cast<int>(c));
    return line + std::u32string(after);
}

// One malformed file and the error it must give. An empty `line` means that the error belongs to
// no single line, as when lines are missing, and is checked as strictly as a number.
struct FailureCase {
    const char* what;
    std::string bytes;
    std::string message;
    std::optional<std::int64_t> line;
    char32_t separator = U'.';
};

void expect_failures(const std::vector<FailureCase>& cases) {
    for (const auto& c : cases) {
        // Both the whole message and the line must match. A file that parses is itself a failure,
        // and an exception of another type is not caught here, so the test framework reports it.
        try {
            parse_correction_matrix(c.bytes, c.separator);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
            EXPECT_EQ(e.line, c.line) << c.what;
        }
    }
}

TEST(ParseCorrectionMatrix, FailuresNameTheExactMessageAndLine) {
    const auto file = [](const std::vector<std::u32string>& lines) {
        return encode(join_lines(lines), Encoding::kPlain);
    };
    // Whole numbers hold no decimal separator, so this row suits a comma locale. With ",2,75"
    // added to its 118 values the line has 120 commas, and the last value is quoted as "2,7": its
    // final character stands where the closing comma is expected.
    std::u32string integer_line = U"r0";
    for (int c = 0; c < kMatrixSize - 1; ++c)
        integer_line += U",1";
    auto bad_cell = matrix_lines();
    bad_cell[20].replace(bad_cell[20].find(U",1.014003,"), 10, U", 1.5 x ,");

    // Missing lines are reported by the 0-based index of the first one needed: 100 lines give 100,
    // but three lines give 6, as the first data line is the first one looked up. Within a line the
    // number of commas is judged before any value: more than 120 is a range error even if the
    // values are bad, and fewer than 119 is a count error. Only then are values parsed, so 119
    // commas with nothing after the last fail as an empty number.
    const std::vector<FailureCase> cases = {
        {"empty file", "", msg::list_index_out_of_bounds(6), {}},
        {"three lines", file(first_lines(3)), msg::list_index_out_of_bounds(6), {}},
        {"header only", file(first_lines(6)), msg::list_index_out_of_bounds(6), {}},
        {"100 lines", file(first_lines(100)), msg::list_index_out_of_bounds(100), {}},
        {"124 lines", file(first_lines(124)), msg::list_index_out_of_bounds(124), {}},
        {"NUL ends the text at line 50",
         file(first_lines(50)) + std::string(1, '\0') + file(matrix_lines()),
         msg::list_index_out_of_bounds(50),
         {}},
        {"UTF-16 NUL ends the text at line 40",
         encode(join_lines(first_lines(40)) + U'\0' + join_lines(matrix_lines()),
                Encoding::kUtf16Be),
         msg::list_index_out_of_bounds(40),
         {}},
        {"121 commas", file(with_line(6, data_line(120))), std::string(msg::kRangeCheckError), 7},
        {"121 commas win over bad values", file(with_line(8, U"x" + std::u32string(121, U','))),
         std::string(msg::kRangeCheckError), 9},
        {"118 commas", file(with_line(6, data_line(117))), msg::too_few_matrix_values(7, 117), 7},
        {"118 commas, no closing comma", file(with_line(6, data_line(118, U""))),
         msg::too_few_matrix_values(7, 118), 7},
        {"an empty data line", file(with_line(124, U"")), msg::too_few_matrix_values(125, 0), 125},
        {"119 commas with a closing comma: empty last value", file(with_line(6, data_line(118))),
         msg::not_a_valid_float(""), 7},
        {"two commas in a row", file(with_line(6, U"r0,1,,1" + data_line(116).substr(2))),
         msg::not_a_valid_float(""), 7},
        {"bad value quoted with its blanks", file(bad_cell), msg::not_a_valid_float(" 1.5 x "), 21},
        {"text after the 120th comma runs into the last value",
         file(with_line(6, data_line(119, U",xyz"))), msg::not_a_valid_float("1.000118,xy"), 7},
        {"text after the 120th comma, comma separator", file(with_line(6, integer_line + U",2,75")),
         msg::not_a_valid_float("2,7"), 7, U','},
        {"quoted text outside ASCII, from Latin-1",
         encode(join_lines(with_line(6, data_line(118, U"") + U",2\u00b0,")), Encoding::kLatin1),
         msg::not_a_valid_float("2\xC2\xB0"), 7},
        {"overflow", file(with_line(30, data_line(118, U"") + U",1e309,")),
         std::string(msg::kFloatOverflow), 31},
        {"exponent too large to evaluate", file(with_line(30, data_line(118, U"") + U",1e5000,")),
         msg::not_a_valid_float("1e5000"), 31},
        {"an earlier bad row comes before missing lines", file([] {
             auto lines = first_lines(100);
             lines[9] = data_line(118, U"") + U",x,";
             return lines;
         }()),
         msg::not_a_valid_float("x"), 10},
    };
    expect_failures(cases);
}

// Semicolon-separated files, as spreadsheets in comma-decimal locales save them.

// distinct_value written with a decimal comma: 1,rrrccc.
std::u32string comma_decimal_value(int r, int c) {
    // Index 1 is where the full stop stands, after the single leading digit: 1.014003 becomes
    // 1,014003.
    std::u32string v = distinct_value(r, c);
    v[1] = U',';
    return v;
}

// A data line of `label` and the values of row r, each followed by a semicolon.
std::u32string semicolon_line(int r, const test::ValueText& value, std::u32string_view label) {
    // A semicolon stands before each value and one closes the line, 120 in all, the same shape as
    // a comma line. The label is written as given, so it may hold commas.
    std::u32string line(label);
    for (int c = 0; c < kMatrixSize; ++c)
        line += U";" + value(r, c);
    return line + U";";
}

// The header of matrix_lines() (commas in it included), then semicolon data lines.
std::vector<std::u32string> semicolon_lines(const test::ValueText& value = comma_decimal_value) {
    // Keeping the comma header shows that it has no say in the format, which the first data line
    // decides. The degree sign in the labels makes the encodings differ in their bytes, so a
    // wrongly decoded file can be noticed.
    auto lines = first_lines(6);
    for (int r = 0; r < kMatrixSize; ++r)
        lines.push_back(semicolon_line(r, value, U"y\u00b0=" + test::ascii(std::to_string(r))));
    return lines;
}

TEST(ParseCorrectionMatrix, SemicolonFilesReadAsTheSameMatrixWrittenWithCommasAndFullStops) {
    // Under semicolons a comma can only be a decimal separator: it is read whatever
    // the locale's separator is.
    const auto lines = semicolon_lines();
    for (const char32_t separator : {U'.', U',', U'\u066b'}) {
        for (const Encoding encoding : {Encoding::kPlain, Encoding::kUtf16Be, Encoding::kLatin1}) {
            expect_distinct(
                parse_correction_matrix(encode(join_lines(lines, U"\n"), encoding), separator),
                "separator U+" + std::to_string(separator));
        }
    }

    // Full stops are read too, with blanks and exponents; labels may hold commas; a
    // first data line without any comma decides as well; a line without its closing
    // semicolon takes its last value up to the line's end, as a comma line does.
    const auto varied = [](int r, int c) -> std::u32string {
        // Row 0 uses full stops and a label without a comma, so the line that decides the format
        // has semicolons and nothing else to go by.
        if (r == 0) return distinct_value(r, c);
        switch ((r + c) % 3) {
            case 0:
                return comma_decimal_value(r, c);
            case 1:
                return distinct_value(r, c);
            default:
                // The added "0e0" is one more decimal zero and an exponent of zero, so 1,002003
                // becomes 1,0020030e0 and the value stays the same for the exact comparison.
                return U" " + comma_decimal_value(r, c) + U"0e0 ";
        }
    };
    auto varied_lines = first_lines(6);
    for (int r = 0; r < kMatrixSize; ++r) {
        varied_lines.push_back(semicolon_line(
            r, varied, r == 0 ? U"row 0" : U"row, y = " + test::ascii(std::to_string(r))));
    }
    // Removes the closing semicolon of the last data line, whose last value must then end with the
    // line.
    varied_lines[124].pop_back();
    expect_distinct(
        parse_correction_matrix(encode(join_lines(varied_lines), Encoding::kPlain), U'.'),
        "varied");
}

TEST(ParseCorrectionMatrix, CommaFilesReadAsBeforeWhateverTheirLabelsHold) {
    // Semicolons in the labels, as many as a semicolon line holds: still commas.
    auto lines = matrix_lines();
    // With 130 semicolons in front of its values each line has more of them than the 120 of a
    // semicolon line, so their number alone must not decide the format.
    for (std::size_t i = 6; i < lines.size(); ++i)
        lines[i] = std::u32string(130, U';') + lines[i];
    expect_distinct(parse_correction_matrix(encode(join_lines(lines), Encoding::kPlain), U'.'),
                    "semicolons in labels");

    // With a semicolon as the decimal separator, semicolons never split fields: this
    // file reads as it always did, split at its commas ("<label>;1", "0;1", ..., "0;").
    const auto one = [](int, int) -> std::u32string { return U"1,0"; };
    const std::string file = encode(join_lines(semicolon_lines(one)), Encoding::kPlain);
    // The same bytes are parsed twice and only the separator argument differs, so the two results
    // show that this argument alone changes how the file is split.
    const CorrectionMatrix as_commas = parse_correction_matrix(file, U';');
    const CorrectionMatrix as_semicolons = parse_correction_matrix(file, U'.');
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            // Each "1,0" gives one comma, 119 to a line. Split there, the first 118 values are
            // "0;1", read as 0.1 with a semicolon as the decimal separator, and the last is "0;",
            // read as 0.
            ASSERT_EQ(as_commas[r][c], c < kMatrixSize - 1 ? 0.1 : 0.0) << r << "," << c;
            ASSERT_EQ(as_semicolons[r][c], 1.0) << r << "," << c;
        }
    }
}

TEST(ParseCorrectionMatrix, SemicolonFileFailuresNameTheExactMessageAndLine) {
    const auto file = [](const std::vector<std::u32string>& lines) {
        return encode(join_lines(lines), Encoding::kPlain);
    };
    // The counterpart of with_line for a semicolon file: the index again counts from 0, and the
    // other lines stay valid, so the error can come from the replaced line alone.
    const auto with = [](std::size_t index, std::u32string line) {
        auto lines = semicolon_lines();
        lines[index] = std::move(line);
        return lines;
    };
    // Counts as data_line does: row(0, 120) has 121 semicolons, one too many, and row(1, 117) has
    // 118 and holds 117 values.
    const auto row = [](int r, std::size_t values, std::u32string_view after = U";") {
        std::u32string line = U"r";
        for (std::size_t c = 0; c < values; ++c)
            line += U";" + comma_decimal_value(r, static_cast<int>(c));
        return line + std::u32string(after);
    };
    const auto with_cell = [&](int r, std::u32string_view text) {
        return with(6 + r, row(r, 118, U";") + std::u32string(text) + U";");
    };
    auto first_100 = semicolon_lines();
    first_100.resize(100);
    auto comma_file_with_semicolon_line = matrix_lines();
    // In a comma file this line is split at its decimal commas. "y°=1;1,001000;1,001001;..." gives
    // "y°=1;1" as the label and "001000;1" as the first value, which is the text the error quotes.
    comma_file_with_semicolon_line[7] = semicolon_lines()[7];
    // Each value adds two commas, the one before it and its decimal one, 238 in all. After a
    // semicolon first line this is reported as mixed separators; in a comma file it is simply more
    // than 120 commas, a range error.
    std::u32string decimal_commas_split_at_commas = U"r0";
    for (int c = 0; c < kMatrixSize; ++c)
        decimal_commas_split_at_commas += U"," + comma_decimal_value(0, c);

    const std::vector<FailureCase> cases = {
        {"121 semicolons in the first data line", file(with(6, row(0, 120))),
         std::string(msg::kRangeCheckError), 7},
        {"121 semicolons in a later line", file(with(8, row(2, 120))),
         std::string(msg::kRangeCheckError), 9},
        {"a later line split at commas", file(with(9, matrix_lines()[9])),
         msg::mixed_field_separators(10, 7), 10},
        {"a later line split at commas, with decimal commas",
         file(with(10, decimal_commas_split_at_commas)), msg::mixed_field_separators(11, 7), 11},
        {"118 semicolons", file(with(7, row(1, 117))), msg::too_few_matrix_values(8, 117), 8},
        {"an empty data line", file(with(124, U"")), msg::too_few_matrix_values(125, 0), 125},
        {"an empty value", file(with_cell(3, U"")), msg::not_a_valid_float(""), 10},
        {"two decimal separators", file(with_cell(3, U"1,5.3")), msg::not_a_valid_float("1,5.3"),
         10},
        {"a thousands separator", file(with_cell(3, U"1.234,5")), msg::not_a_valid_float("1.234,5"),
         10},
        {"text after the 120th semicolon runs into the last value",
         file(with(6, row(0, 119, U";xyz"))), msg::not_a_valid_float("1,000118;xy"), 7},
        {"overflow", file(with_cell(20, U"1,8e308")), std::string(msg::kFloatOverflow), 27},
        {"100 lines", file(first_100), msg::list_index_out_of_bounds(100), {}},
        // The comma format's errors stand as they are.
        {"a semicolon line in a comma file", file(comma_file_with_semicolon_line),
         msg::not_a_valid_float("001000;1"), 8},
        {"decimal commas split at commas",
         file(with_line(6, decimal_commas_split_at_commas + U",")),
         std::string(msg::kRangeCheckError), 7},
        {"a semicolon as the decimal separator: split at commas",
         file(semicolon_lines(distinct_value)), msg::too_few_matrix_values(7, 0), 7, U';'},
    };
    expect_failures(cases);
    // The table takes its expected text from the same msg functions as the parser, so a changed
    // wording or swapped line numbers would go unnoticed there. This literal pins both.
    EXPECT_EQ(msg::mixed_field_separators(10, 7),
              "Line 10 separates its values with commas, line 7 with semicolons: every data "
              "line must use the same separator");
}

// Without the 120th comma the last value runs to the very end of the line and loses no character,
// unlike the lines above that have text after a 120th comma.
TEST(ParseCorrectionMatrix, NineteenCommasTakeTheLastValueUpToTheLineEnd) {
    auto lines = matrix_lines();
    lines[6] = data_line(119, U"");
    // Takes off the closing comma of the last data line, leaving 119; the blank added next then
    // belongs to the last value.
    lines[124].pop_back();
    lines[124] += U" ";  // blanks after the last value are part of it, and allowed
    expect_distinct(parse_correction_matrix(encode(join_lines(lines), Encoding::kPlain), U'.'),
                    "no closing comma");
}

TEST(ParseCorrectionMatrix, UnderflowIsNoError) {
    auto lines = matrix_lines();
    // 1e-400 is smaller than any double above zero and reads as 0, whereas a number too large,
    // such as 1e309, is an error. It stands in the last column, and the value before it is checked
    // to show that the row is otherwise untouched.
    lines[6] = data_line(118, U"") + U",1e-400,";
    const CorrectionMatrix m =
        parse_correction_matrix(encode(join_lines(lines), Encoding::kPlain), U'.');
    EXPECT_EQ(m[0][118], 0.0);
    EXPECT_EQ(m[0][117], distinct_double(0, 117));
}

TEST(ParseCorrectionMatrix, TooFewValuesMessage) {
    // Literal texts, because the failure tables build theirs with this same function. The second
    // call covers the singular, "1 value".
    EXPECT_EQ(msg::too_few_matrix_values(9, 118),
              "Line 9 holds 118 values, not the 119 a data line needs");
    EXPECT_EQ(msg::too_few_matrix_values(125, 1),
              "Line 125 holds 1 value, not the 119 a data line needs");
}

// Gives each test a folder of its own, named after the process and the test, and removes it with
// all its contents afterwards.
class ReadCorrectionMatrix : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kalvenor-matrix-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        // Binary mode writes the encoded bytes unchanged, and the temporary stream is closed at
        // the end of this statement, so the file is complete before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(ReadCorrectionMatrix, ReadsAFile) {
    const auto path = write("matrix.csv", matrix_file(distinct_value, Encoding::kUtf8Mark));
    expect_distinct(read_correction_matrix(path, U'.'), "file");
}

TEST_F(ReadCorrectionMatrix, OpenErrorsNameTheAbsolutePathAndTheReason) {
    const auto missing = dir_ / "missing.csv";
    std::filesystem::create_directory(dir_ / "folder.csv");
    // The link's target does not exist, so opening fails for want of the target while the message
    // must still name the link.
    std::filesystem::create_symlink("missing.csv", dir_ / "link.csv");
    const auto cwd = std::filesystem::current_path();
    // The relative names below resolve against this folder, and their errors must still show the
    // absolute path. The working directory belongs to the whole process, so it is put back at the
    // end, before TearDown deletes the folder.
    std::filesystem::current_path(dir_);

    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {missing, msg::cannot_open_file(missing.string(), "No such file or directory")},
        {"missing.csv", msg::cannot_open_file(missing.string(), "No such file or directory")},
        {"folder.csv", msg::cannot_open_file((dir_ / "folder.csv").string(), "Is a directory")},
        {"link.csv",  // the link as given, not where it points
         msg::cannot_open_file((dir_ / "link.csv").string(), "No such file or directory")},
    };
    for (const auto& [path, message] : cases) {
        try {
            read_correction_matrix(path, U'.');
            ADD_FAILURE() << path << ": no error";
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()), message);
            EXPECT_FALSE(e.line.has_value());
        }
    }
    std::filesystem::current_path(cwd);
}

TEST_F(ReadCorrectionMatrix, NoAccessIsAnOpenError) {
    const auto path = write("locked.csv", matrix_file());
    ::chmod(path.c_str(), 0);
    // Another user must be able to get through the folder, so that the refusal comes from the
    // file's own mode of 0.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    // Root reads anything: the check runs as an ordinary user.
    const std::string ended = test::as_ordinary_user(
        [&] { return test::error_of([&] { read_correction_matrix(path, U'.'); }); });
    EXPECT_EQ(ended, msg::cannot_open_file(path.string(), "Permission denied"));
}

TEST_F(ReadCorrectionMatrix, NamedPipesAreReadWithoutHanging) {
    const auto pipe = dir_ / "pipe.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Nobody writes: an empty text. In a child with an alarm, so a hang fails the test.
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        ::alarm(30);
        // A failure recorded in the child would not reach the parent's test result, so the exit
        // code carries it: 0 for the error an empty file gives, 2 for another message, 1 when no
        // error came.
        try {
            read_correction_matrix(pipe, U'.');
        } catch (const RunError& e) {
            ::_exit(std::string(e.what()) == msg::list_index_out_of_bounds(6) ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    // If the alarm goes off, the child dies from its signal and has no exit status, which tells a
    // hang apart from a wrong answer.
    ASSERT_TRUE(WIFEXITED(status)) << "killed: the read hung";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A writer on the other end, there before the reader comes: its matrix is read
    // in full. (Opened for reading and writing, which does not wait for a reader.)
    const int end = ::open(pipe.c_str(), O_RDWR);
    ASSERT_GE(end, 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The writer needs a process of its own: the values and their commas alone take 119 x 119 x 9
    // = 127449 bytes, more than the 64 KiB a Linux pipe holds by default, so writing blocks until
    // the reader takes some out.
    if (writer == 0) {
        const std::string bytes = matrix_file(distinct_value);
        for (std::size_t done = 0; done < bytes.size();) {
            // A write may take fewer bytes than it was offered, so the loop goes on from where the
            // last one stopped.
            const ssize_t n = ::write(end, bytes.data() + done, bytes.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(end);
    // This process must have closed its own descriptor by now. As that one can write too, keeping
    // it open would hold back the end of file, and the read would wait on after the writer had
    // finished.
    expect_distinct(read_correction_matrix(pipe, U'.'), "pipe");
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
}

// A file larger than any matrix (a data file chosen by mistake, an endless device)
// is refused after reading past the limit, not read whole; one at the limit is read.
TEST_F(ReadCorrectionMatrix, FilesBeyondTheLimitAreRefused) {
    const auto small = dir_ / "ten.csv";
    { std::ofstream(small, std::ios::binary) << "0123456789"; }
    // The limit is inclusive: ten bytes pass a limit of 10, and the same file is refused at 9.
    EXPECT_EQ(read_file_bytes(small, 10), "0123456789");
    try {
        read_file_bytes(small, 9);
        ADD_FAILURE() << "read a file beyond the limit";
    } catch (const RunError& e) {
        EXPECT_EQ(std::string(e.what()), msg::matrix_file_too_large(small));
    }
    try {
        read_correction_matrix("/dev/zero", U'.');
        ADD_FAILURE() << "read /dev/zero";
    } catch (const RunError& e) {
        // The full text is spelled out here, which also fixes the limit used for matrix files at
        // 64 MiB; the checks above pass limits of their own.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"/dev/zero\". It holds more than 64 MiB, more than any "
                  "correction matrix file");
    }
}

}  // namespace
}  // namespace kalvenor
