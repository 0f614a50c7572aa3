// Runs kalvenor-cli build-matrix and check-matrix as a user would: the files they
// write, what they print and their exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calibration/build_matrix.hpp"
#include "calibration/check_matrix.hpp"
#include "calibration/matrix_files.hpp"
#include "matrix/matrix_reader.hpp"
#include "tests/calibration/calibration_fixture.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/files.hpp"

namespace kalvenor {
namespace {

using calibration::test::Measurement;

// The tests get their expected matrices from this measurement through the library, so the commands
// are compared with the core and not with stored numbers.
const demo::CalibrationField kField{.kind = demo::FieldKind::Linear, .amount = 0.05};

// Gives each test a fresh scratch folder holding a calibration data file and its doses table, and
// makes that folder the working directory while the test runs.
class CalibrationCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        measurement_ = calibration::test::measure({.field = kField, .scatter = 0.07, .discs = 10});
        test::write_file(dir_ / "cal.binx",
                         test::Bytes(measurement_.binfile.begin(), measurement_.binfile.end()));
        test::write_file(dir_ / "de.csv", measurement_.doses);
        // The commands name their files as given: run them from the scratch folder.
        std::filesystem::current_path(dir_.path());
    }
    // Leaves the scratch folder before dir_ is destroyed, since the process should not be standing
    // in a folder that is being removed.
    void TearDown() override { std::filesystem::current_path(start_); }

    test::CliRun run(const std::string& args) { return test::run_cli(args, dir_.path()); }

    // Makes a matrix file by hand: six filler lines, then the data lines in the library's own
    // format. This lets a test give check-matrix a matrix that build-matrix would not write.
    std::string matrix_text(const CorrectionMatrix& m) {
        return "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n" + calibration::matrix_data_lines(m);
    }

    Measurement measurement_;
    test::ScratchFolder dir_;
    // Read when the fixture is constructed, which is before SetUp changes the working directory.
    std::filesystem::path start_ = std::filesystem::current_path();
};

TEST_F(CalibrationCommands, BuildWritesThreeFilesThatCheckPasses) {
    const test::CliRun built =
        run("build-matrix --calibration cal.binx --doses de.csv --gamma-dose 50+-1 --output m.csv");
    // The rest of the test reads the files this run wrote, so it cannot go on after a failed
    // build.
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "");
    EXPECT_NE(built.out.find("Doses table: 1000 rows; 1000 grains found in the data file\n"),
              std::string::npos);
    // 50 Gy over De of about 100 s: about 0.5 Gy/s.
    const std::size_t rate = built.out.find("Source dose rate over the normalisation area: ");
    // Without this stop, a missing label would make the offset below wrap around and read from the
    // wrong place.
    ASSERT_NE(rate, std::string::npos) << built.out;
    // The label is 46 characters long, so the number starts right after it; stod stops at the text
    // that follows. 50 Gy / 100 s = 0.5 Gy/s, with 0.01 allowed for scatter.
    EXPECT_NEAR(std::stod(built.out.substr(rate + 46)), 0.5, 0.01);
    EXPECT_NE(built.out.find("Written: m.csv, m_uncertainty.csv, m_holes.csv\n"),
              std::string::npos);

    // The file holds the very cells the core builds, and names its inputs.
    const calibration::BuildMatrixResult expected =
        calibration::build_matrix(calibration::test::grains_of(measurement_), {});
    // Compared cell by cell without a tolerance, so the file must carry enough digits to read back
    // as the same values.
    EXPECT_EQ(read_correction_matrix(dir_ / "m.csv", U'.'), expected.factors);
    EXPECT_EQ(read_correction_matrix(dir_ / "m_uncertainty.csv", U'.'), expected.uncertainty);
    const std::string text = test::read_text(dir_ / "m.csv");
    EXPECT_TRUE(text.starts_with("Calibration data file: cal.binx; SHA-256 "));
    EXPECT_NE(text.find("Doses table: de.csv; SHA-256 "), std::string::npos);

    const test::CliRun checked =
        run("check-matrix --matrix m.csv --calibration cal.binx --doses de.csv");
    // The matrix is checked against the measurement it was built from, so it must pass with status
    // 0.
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("\nVerdict: the matrix explains the calibration measurement"),
              std::string::npos);
}

TEST_F(CalibrationCommands, CheckFlagsAMirroredMatrixWithStatus3) {
    // Built in the process and then mirrored, so the mirroring is the only thing wrong with the
    // file.
    const CorrectionMatrix right =
        calibration::build_matrix(calibration::test::grains_of(measurement_), {}).factors;
    test::write_file(
        dir_ / "mirrored.csv",
        matrix_text(calibration::oriented(right, calibration::Orientation::MirroredLeftRight)));
    const test::CliRun r =
        run("check-matrix --matrix mirrored.csv --calibration cal.binx --doses de.csv");
    // Status 3 sets a flagged matrix apart from a failed run, which ends with 1, and from a bad
    // command line, which ends with 2.
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    // Mirroring undoes itself, so the advice names the same change that was applied.
    EXPECT_NE(r.out.find("the matrix mirrored left to right explains the data clearly better\n"),
              std::string::npos)
        << r.out;
}

TEST_F(CalibrationCommands, BadInputWritesNothing) {
    test::write_file(dir_ / "bad.csv", "POSITION,GRAIN,DE\n1,1,10\n1,2,ten\n");
    // Both rows are valid, but two grains are too few to build a matrix from. The message must
    // still name the doses table.
    test::write_file(dir_ / "few.csv", "POSITION,GRAIN,DE\n1,1,10\n1,2,11\n");
    struct Case {
        const char* args;
        int status;
        const char* err;  // the start of stderr
    };
    // Problems with a file's content or path give status 1 and a message that starts with the
    // file's name. Option values that cannot be parsed and a missing --output give status 2. Two
    // cases name an input as the output, which must be refused.
    const Case cases[] = {
        {"--calibration cal.binx --doses bad.csv --output m.csv", 1,
         "bad.csv: line 3: column 3 (DE): 'ten' is not a number\n"},
        {"--calibration cal.binx --doses few.csv --output m.csv", 1, "few.csv: "},
        {"--calibration de.csv --doses de.csv --output m.csv", 1, "de.csv: "},
        {"--calibration none.binx --doses de.csv --output m.csv", 1, "none.binx: Cannot open file"},
        {"--calibration cal.binx --doses de.csv --output de.csv", 1, "de.csv: Cannot create file"},
        {"--calibration cal.binx --doses de.csv --output cal.binx", 1,
         "cal.binx: Cannot create file"},
        {"--calibration cal.binx --doses de.csv --normalise circle:-2 --output m.csv", 2, ""},
        {"--calibration cal.binx --doses de.csv --gamma-dose 5+-x --output m.csv", 2, ""},
        {"--calibration cal.binx --doses de.csv", 2, ""},
    };
    for (const Case& c : cases) {
        const test::CliRun r = run(std::string("build-matrix ") + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.err.starts_with(c.err)) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        // The folder must hold just the four input files after every case, so neither a partial
        // matrix nor a temporary file may stay behind.
        EXPECT_EQ(dir_.names(), (std::set<std::string>{"bad.csv", "cal.binx", "de.csv", "few.csv"}))
            << c.args;
    }
    // The list of names would not show an input that was overwritten. One case gave de.csv as the
    // output, so its text is compared as well.
    EXPECT_EQ(test::read_text(dir_ / "de.csv"), measurement_.doses);
}

}  // namespace
}  // namespace kalvenor
