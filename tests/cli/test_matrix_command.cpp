// Runs kalvenor-cli matrix as a user would and checks its output, stderr and exit
// status.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comma_locale.hpp"
#include "matrix/matrix_messages.hpp"
#include "runtime/run_error.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/failure_lines.hpp"
#include "tests/support/files.hpp"
#include "tests/support/matrix_text.hpp"

namespace kalvenor {
namespace {

using test::comma_locale_env;
using test::distinct_value;
using test::encode;
using test::Encoding;
using test::join_lines;
using test::matrix_file;
using test::matrix_lines;
using test::utf8;

using test::CliRun;

// Writes matrix files in many encodings, separators and broken forms, runs the matrix command on
// them through the shell and compares what it prints. Good files are checked against
// expected_dump, which converts the same value texts with the C library, so parser and test reach
// their doubles by separate ways. Bad files must give an exact message and hint on standard error.
// The helpers build files from functions that map a row and column to a value's text, so one
// function can feed both the file and its expected dump.
class MatrixCommand : public ::testing::Test {
  protected:
    // Returns the full path, which callers put between single quotes in the shell command.
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        test::write_file(path, bytes);
        return path.string();
    }

    // `args` go to the shell as they stand; the locale is C unless `env` says else.
    CliRun run(const std::string& args, const std::string& env = "LC_ALL=C",
               const std::string& stdout_to = "") {
        return test::run_cli(args, dir_.path(), env, stdout_to);
    }

    test::ScratchFolder dir_;
};

// What --dump must print: each value as the C library converts and prints it.
std::string expected_dump(const test::ValueText& value) {
    std::string out;
    for (int r = 0; r < kMatrixSize; ++r) {
        for (int c = 0; c < kMatrixSize; ++c) {
            // The longest text %.17g gives for a finite double is 24 characters, such as
            // -1.7976931348623157e+308, so 40 bytes are enough.
            char buf[40];
            // Seventeen significant digits tell any two different doubles apart, so equal text
            // means the parser got exactly the same value.
            std::snprintf(buf, sizeof buf, "%.17g",
                          std::strtod(utf8(value(r, c)).c_str(), nullptr));
            out += (c > 0 ? "," : "") + std::string(buf);
        }
        out += '\n';
    }
    return out;
}

// Puts the awkward number forms on the first seven diagonal cells and ordinary distinct values
// elsewhere, so a shifted row or column also shows in the dump.
std::u32string varied_value(int r, int c) {
    if (r != c) return distinct_value(r, c);
    switch (r) {
        case 0:
            // Blanks around a value must be accepted, as in row 6.
            return U" 1e-3 ";
        case 1:
            // The sign of zero must survive into the dump.
            return U"-0";
        case 2:
            // Below the smallest positive double, about 4.94e-324, but more than half of it, so it
            // rounds up to that and not to zero.
            return U"3e-324";
        case 3:
            // Too small for any double, so it becomes zero and keeps its minus sign. This is no
            // error, unlike a value that is too large.
            return U"-1e-400";
        case 4:
            // The largest finite double, which must not be taken for an overflow.
            return U"1.7976931348623157e308";
        case 5:
            // More digits than a double can hold, so the result depends on correct rounding.
            return U"123456789012345678901234567890";
        case 6:
            // A plus sign, no digit before the point and a capital E are all allowed; the value is
            // 1.
            return U"+.1E+1 ";
        default:
            return distinct_value(r, c);
    }
}

TEST_F(MatrixCommand, DumpPrintsTheParsedDoublesInEveryEncodingAndLineEnd) {
    const std::string expected = expected_dump(varied_value);
    const auto lines = matrix_lines(varied_value);
    const Encoding encodings[] = {Encoding::kPlain, Encoding::kUtf8Mark, Encoding::kUtf16Le,
                                  Encoding::kUtf16Be, Encoding::kLatin1};
    // Numbers the files, so that each of the 15 pairs of encoding and line end gets a name of its
    // own.
    int n = 0;
    for (const Encoding encoding : encodings) {
        for (const std::u32string eol : {U"\r\n", U"\n", U"\r"}) {
            const std::string file =
                write("m" + std::to_string(n++) + ".csv", encode(join_lines(lines, eol), encoding));
            const CliRun r = run("matrix --dump --decimal-separator . '" + file + "'");
            EXPECT_EQ(r.status, 0) << file;
            EXPECT_EQ(r.err, "") << file;
            // Compared through EXPECT_TRUE so that a failure prints 400 characters and not two
            // whole matrices.
            EXPECT_TRUE(r.out == expected) << file << " printed:\n" << r.out.substr(0, 400);
        }
    }
}

TEST_F(MatrixCommand, CommaSeparatorAndTheLocaleDefault) {
    // The texts have no decimal mark, only a leading blank and an exponent: row 0, column 1 is "
    // 1e-4". They read the same under either separator.
    const auto value = [](int r, int c) -> std::u32string {
        return test::ascii(" " + std::to_string(r * kMatrixSize + c) + "e-4");
    };
    const std::string file = write("comma.csv", matrix_file(value));
    const CliRun comma = run("matrix --dump --decimal-separator , '" + file + "'");
    EXPECT_EQ(comma.status, 0);
    EXPECT_EQ(comma.out, expected_dump(value));

    // A full stop is read under a comma too, to the same doubles, whether the comma
    // is asked for or the locale's (a comma locale built for the tests).
    const std::string points = write("points.csv", matrix_file());
    // The dump read with a full stop in the C locale is the reference for the runs with a comma
    // below.
    const CliRun with_points = run("matrix --dump '" + points + "'");
    EXPECT_EQ(with_points.status, 0);
    EXPECT_EQ(with_points.out, expected_dump(distinct_value));
    for (const std::string& env : {std::string("LC_ALL=C"), comma_locale_env()}) {
        const CliRun comma_points =
            run("matrix --dump --decimal-separator , '" + points + "'", env);
        EXPECT_EQ(comma_points.status, 0) << env;
        EXPECT_EQ(comma_points.out, with_points.out) << env;
        EXPECT_EQ(run("matrix --dump '" + points + "'", env).out, with_points.out) << env;
    }
    // The locale's comma is the default separator: its values are read.
    EXPECT_EQ(run("matrix --dump '" + file + "'", comma_locale_env()).out, expected_dump(value));
}

// The matrix as a spreadsheet in a comma-decimal locale saves it: semicolons between
// the fields, decimal commas in the values.
std::vector<std::u32string> semicolon_lines() {
    auto lines = matrix_lines();
    for (int r = 0; r < kMatrixSize; ++r) {
        std::u32string line = U"Zeile " + test::ascii(std::to_string(r));
        for (int c = 0; c < kMatrixSize; ++c) {
            std::u32string value = distinct_value(r, c);
            // Replaces the second character, which relies on each value having exactly one digit
            // before its decimal point.
            value[1] = U',';
            line += U";" + value;
        }
        lines[6 + static_cast<std::size_t>(r)] = line + U";";
    }
    return lines;
}

TEST_F(MatrixCommand, SemicolonFileWithDecimalCommasIsTheSameMatrix) {
    const std::string semicolons =
        write("semicolons.csv", encode(join_lines(semicolon_lines()), Encoding::kUtf8Mark));
    const std::string commas = write("commas.csv", matrix_file());
    const std::string expected = expected_dump(distinct_value);
    // The summary does not name the file, so the summaries of both files can be compared directly.
    const std::string summary = run("matrix '" + commas + "'").out;
    for (const std::string& env : {std::string("LC_ALL=C"), comma_locale_env()}) {
        // Even an explicit full stop must not stop the decimal commas from being read, since the
        // semicolons already separate the fields.
        for (const std::string option : {"", "--decimal-separator , ", "--decimal-separator . "}) {
            const CliRun r = run("matrix --dump " + option + "'" + semicolons + "'", env);
            EXPECT_EQ(r.status, 0) << env << " " << option;
            EXPECT_EQ(r.err, "") << env << " " << option;
            EXPECT_TRUE(r.out == expected) << env << " " << option << " printed:\n"
                                           << r.out.substr(0, 400);
        }
        EXPECT_EQ(run("matrix '" + semicolons + "'", env).out, summary) << env;
    }

    // A data line split at commas in a semicolon file: refused, naming both lines.
    auto mixed_lines = semicolon_lines();
    mixed_lines[9] = matrix_lines()[9];
    const std::string mixed = write("mixed.csv", encode(join_lines(mixed_lines), Encoding::kPlain));
    const CliRun r = run("matrix '" + mixed + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, test::failure_lines(mixed, msg::mixed_field_separators(10, 7),
                                         FailureCode::MixedSeparators));
}

TEST_F(MatrixCommand, SummaryNamesExtremesMeanAndCentre) {
    // Row and column 59 are the middle of 0 to 118, so the largest value is also the centre cell.
    // The smallest sits in the last column of row 0, where a swap of row and column would show.
    const auto value = [](int r, int c) -> std::u32string {
        if (r == 59 && c == 59) return U"2.5";
        if (r == 0 && c == 118) return U"0.865";
        return U"1";
    };
    const CliRun r = run("matrix '" + write("m.csv", matrix_file(value)) + "'");
    EXPECT_EQ(r.status, 0);
    // Each number in its shortest form that reads back the same (0.865, not
    // 0.86499999999999999), in the page's words.
    EXPECT_EQ(r.out,
              "Smallest factor: 0.865 (row 0, column 118)\n"
              "Largest factor: 2.5 (row 59, column 59)\n"
              "Mean: 1.0000963914977756\n"  // (14159 + 2.5 + 0.865) / 14161
              "Centre cell (59, 59): 2.5\n");
}

// The data line of row r with the value in column c replaced by `text`.
std::u32string with_value(int r, int c, const std::u32string& text) {
    // The line is a label, 119 values and a closing comma. The label is column 1 in messages, so
    // the value at c is column c + 2. The text goes in as it stands, so a comma inside it splits
    // the field.
    std::u32string line = U"r" + test::ascii(std::to_string(r));
    for (int k = 0; k < kMatrixSize; ++k)
        line += U"," + (k == c ? text : distinct_value(r, k));
    return line + U",";
}

// Each failure's exact text, then the hint of its kind on a line of its own.
TEST_F(MatrixCommand, FailuresGiveTheExactMessageOnStderrAndStatusOne) {
    auto lines = matrix_lines();
    struct Case {
        std::string bytes;
        std::string message;  // stderr after "FILE: "
        FailureCode code;
        // Left empty where the hint has nothing specific to name.
        std::string own = "";  // what the hint names of this one failure
    };
    std::vector<Case> cases;
    auto with = [&](std::size_t index, std::u32string line) {
        auto l = lines;
        l[index] = std::move(line);
        return encode(join_lines(l), Encoding::kPlain);
    };
    // Keeps the first count lines, in UTF-16, so the short file is tested in an encoding that must
    // be decoded first.
    auto first = [&](std::size_t count) {
        auto l = lines;
        l.resize(count);
        return encode(join_lines(l), Encoding::kUtf16Le);
    };
    // The number is the first index not found: 6 is the first data line, and a file of 100 lines
    // ends at index 99.
    cases.push_back({"", "List index out of bounds (6)", FailureCode::MatrixTooShort});
    cases.push_back({first(100), "List index out of bounds (100)", FailureCode::MatrixTooShort});
    // The line already ends with a comma, so the 1 lands behind the label and 119 values, in
    // column 121.
    cases.push_back({with(6, lines[6] + U"1,"), "line 7: Range check error",
                     FailureCode::ExtraValue, "line 7, column 121 is a value too many"});
    // A stray empty field moves every value after it one column on.
    std::u32string stray = lines[49];
    // The inner find gets the first comma and the outer one the second. A comma put there leaves
    // column 3 empty, between the first and second values.
    stray.insert(stray.find(U',', stray.find(U',') + 1), U",");
    cases.push_back({with(49, stray), "line 50: Range check error", FailureCode::EmptyValue,
                     "line 50, column 3 is empty"});
    // Decimal commas in a file whose values are separated by commas: in every value,
    // or in one alone.
    std::u32string decimal_commas = lines[6];
    for (char32_t& c : decimal_commas)
        if (c == U'.') c = U',';
    cases.push_back(
        {with(6, decimal_commas), "line 7: Range check error", FailureCode::TooManyValues});
    // One value becomes the two fields 0 and 865. The message is the same as for the other surplus
    // fields, so only the code and its hint tell the cases apart.
    cases.push_back({with(7, with_value(1, 4, U"0,865")), "line 8: Range check error",
                     FailureCode::TooManyValues});
    cases.push_back(
        {with(9, U"r3,1,,"), msg::too_few_matrix_values(10, 2), FailureCode::TooFewValues});
    // The message must quote the field with its blanks, just as it stands in the file.
    cases.push_back({with(7, with_value(1, 0, U" 1.5 x ")),
                     "line 8: ' 1.5 x ' is not a valid floating point value",
                     FailureCode::InvalidValue});
    cases.push_back({with(7, with_value(1, 0, U"1.234.5")),
                     "line 8: '1.234.5' is not a valid floating point value",
                     FailureCode::UnreadableNumber});
    // Column 5 counted from 0, plus the label and counting from 1, gives column 7.
    cases.push_back({with(8, with_value(2, 5, U"")),
                     "line 9: '' is not a valid floating point value", FailureCode::EmptyValue,
                     "line 9, column 7 is empty"});
    // Just beyond the largest double, about 1.8e308, so it is a number that overflows. The far
    // larger exponent in the next case is reported as unreadable text instead.
    cases.push_back({with(124, with_value(118, 118, U"1e309")), "line 125: Floating point overflow",
                     FailureCode::ValueTooLarge});
    cases.push_back({with(124, with_value(118, 118, U"1e99999")),
                     "line 125: '1e99999' is not a valid floating point value",
                     FailureCode::UnreadableNumber});
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = write("bad" + std::to_string(n++) + ".csv", c.bytes);
        const CliRun r = run("matrix --dump --decimal-separator . '" + file + "'");
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        // The expected text is put together from the file name, the message and the hint for the
        // code, so a wrong kind fails even where the messages are equal.
        EXPECT_EQ(r.err, test::failure_lines(file, c.message, c.code, c.own));
    }
}

TEST_F(MatrixCommand, UnreadableFilesAndOutput) {
    const std::string missing = (dir_ / "missing.csv").string();
    CliRun r = run("matrix '" + missing + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, test::failure_lines(
                         missing, "Cannot open file \"" + missing + "\". No such file or directory",
                         FailureCode::CannotOpen));

    // A folder in place of a file must fail too; only the system's part of the message is checked.
    r = run("matrix '" + dir_.path().string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;

    // Output that cannot be written is a failure, not a success.
    if (std::filesystem::exists("/dev/full")) {
        // On Linux each write to /dev/full fails as if the disk were full. Systems without it skip
        // this check.
        r = run("matrix --dump '" + write("m.csv", matrix_file()) + "'", "LC_ALL=C", "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, test::failure_lines("standard output", "Stream write error",
                                             FailureCode::WriteError));
    }
}

TEST_F(MatrixCommand, WrongUsageIsStatusTwo) {
    const std::string file = write("m.csv", matrix_file());
    // The cases are no file, a separator of two characters, a digit, the exponent letter, a sign,
    // a blank, an unknown option, and two files. The file itself is valid, so only the usage can
    // be at fault.
    for (const std::string& args :
         {std::string("matrix"), "matrix --decimal-separator ab '" + file + "'",
          // Characters the value grammar already uses cannot separate decimals.
          "matrix --decimal-separator 5 '" + file + "'",
          "matrix --decimal-separator e '" + file + "'",
          "matrix --decimal-separator - '" + file + "'",
          "matrix --decimal-separator ' ' '" + file + "'", "matrix --bogus '" + file + "'",
          "matrix '" + file + "' '" + file + "'"}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err, "") << args;
    }
    // Help that was asked for is a success and goes to standard output, not to standard error.
    const CliRun help = run("matrix --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dump"), std::string::npos);
}

}  // namespace
}  // namespace kalvenor
