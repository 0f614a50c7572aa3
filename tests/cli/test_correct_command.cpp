// Runs kalvenor-cli correct as a user would and checks stdout, stderr,
// the files written and the exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include "binfile/correction_pass.hpp"
#include "tests/cli/turned_discs.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/failure_lines.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/matrix_text.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::Bytes;
using test::FilePair;

using test::as_text;
using test::CliRun;
using test::turned_discs;

// Each test puts input files in a scratch folder, runs the command line on them and compares exit
// status, printed text and the files left behind with exact expectations. SetUp writes the
// correction matrix first, since the tests pass its path to the program. Where a correction should
// succeed, a FilePair supplies both the bytes to feed in and the bytes to expect back. Most tests
// end by comparing the folder's full list of names, so an output, report or temporary file that
// should not be there fails them too.
class CorrectCommand : public ::testing::Test {
  protected:
    // The factor here must agree with the 2.5f that tests give turned_discs: the expected bytes
    // are built from that number, while the program reads this text.
    void SetUp() override {
        matrix_ = (dir_ / "m.csv").string();
        test::write_file(matrix_, test::uniform_matrix_file("2.5"));
    }

    // The result carries no quotes. Callers of run() put single quotes round it themselves,
    // because run() takes all arguments as one string.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // LC_ALL=C keeps system error texts such as "No such file or directory" in the wording the
    // tests compare with.
    CliRun run(const std::string& args, const std::string& env = "LC_ALL=C") {
        return test::run_cli(args, dir_.path(), env);
    }

    test::ScratchFolder dir_;
    // Full path of m.csv, which lives in the scratch folder and so appears in each expected list
    // of names.
    std::string matrix_;
};

// Good and bad inputs alternate in one call: c.x.bin comes after two failures and must still be
// corrected, while the exit status stays 1 because of the others.
TEST_F(CorrectCommand, CorrectsEachFileAndGoesOnPastFailures) {
    const FilePair v4 = turned_discs(BinRecordLayout::Header272, 2.5f);
    const FilePair v8 = turned_discs(BinRecordLayout::Header507, 2.5f);
    FilePair incomplete(BinRecordLayout::Header447);
    incomplete.add(RecordSpec{.grain = 0, .point_count = 2});
    // add() gives the byte offset of the new record. The failure is expected at this grain 1
    // record, not at the grain 0 record before it, and names the missing corners 10, 91 and 100.
    const std::uint64_t group = incomplete.add(RecordSpec{.grain = 1, .point_count = 2});
    test::write_file(path("a.bin"), v4.input());
    test::write_file(path("b.bin"), incomplete.input());
    test::write_file(path("c.x.bin"), v8.input());
    // The leading 5 is what the expected message reports as the version.
    test::write_file(path("d.bin"), Bytes{5, 0, 0, 0});

    const CliRun r =
        run("correct --stats --matrix '" + matrix_ + "' '" + path("a.bin") + "' '" + path("b.bin") +
            "' '" + path("missing.bin") + "' '" + path("c.x.bin") + "' '" + path("d.bin") + "'");
    EXPECT_EQ(r.status, 1);
    const std::string summary =
        "28 single-grain records corrected in 7 disc groups, 7 records copied unchanged\n";
    // Standard output holds the successes alone, in argument order, and is compared to the letter.
    // Only the last extension is replaced, so c.x.bin keeps its "c.x". The new extension follows
    // the record layout, not the input's name: both inputs end in .bin, yet Header272 gives .BIN
    // and Header507 gives .binx.
    EXPECT_EQ(r.out, "Dose field corrected bin-file " + path("a_UniCorr.BIN") +
                         " succesfully stored\n" + summary + "Dose field corrected bin-file " +
                         path("c.x_UniCorr.binx") + " succesfully stored\n" + summary);
    EXPECT_EQ(r.err,
              test::failure_lines(path("b.bin"),
                                  "byte " + std::to_string(group) +
                                      ": Dose field corrected bin-file can only be generated if "
                                      "grain 1-100 are all measured (run 1, set 1, position 1: "
                                      "grain 10 missing, grain 91 missing, grain 100 missing)",
                                  FailureCode::IncompleteDiscGroup) +
                  test::failure_lines(
                      path("missing.bin"),
                      "Cannot open file \"" + path("missing.bin") + "\". No such file or directory",
                      FailureCode::CannotOpen) +
                  test::failure_lines(path("d.bin"), "Bin file Version  5 is not supported",
                                      FailureCode::UnsupportedVersion));
    EXPECT_EQ(test::read_file(path("a_UniCorr.BIN")), v4.expected());
    EXPECT_EQ(test::read_file(path("c.x_UniCorr.binx")), v8.expected());
    // The failed inputs b.bin and d.bin have neither a corrected file nor a statistics file, even
    // though --stats was given.
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{"m.csv", "a.bin", "b.bin", "c.x.bin", "d.bin", "a_UniCorr.BIN",
                                     "a_UniCorr_statistics.csv", "c.x_UniCorr.binx",
                                     "c.x_UniCorr_statistics.csv"}));

    // The report file holds the pass's report byte for byte, naming the input.
    const CorrectionMatrix m = [] {
        CorrectionMatrix cells{};
        for (auto& row : cells)
            row.fill(2.5);
        return cells;
    }();
    // Calls the library directly with the same path and factor as the command, so the two reports
    // should agree in every byte, the path in the first line included.
    const std::string report =
        correct_bin_file(path("a.bin"), m, CorrectionOptions{.statistics = true}).report;
    // Finding the text at position 0 means the report starts with it. This also rules out the
    // comparison below passing on two empty texts.
    EXPECT_EQ(report.rfind("BIN file: " + path("a.bin") + "\r\n", 0), 0u) << report;
    EXPECT_EQ(as_text(test::read_file(path("a_UniCorr_statistics.csv"))), report);
}

TEST_F(CorrectCommand, CorrectedCopiesOnlyWithAgain) {
    const FilePair v4 = turned_discs(BinRecordLayout::Header272, 2.5f);
    // Both files hold the same uncorrected bytes, so only the name can explain why one is refused
    // and the other is not.
    test::write_file(path("a_UniCorr.bin"), v4.input());
    test::write_file(path("b.bin"), v4.input());
    const std::string refused =
        ": Not corrected: the name ends in _UniCorr, as a corrected copy's does, and correcting "
        "a corrected copy again multiplies every dose a second time. Give --again to correct it "
        "all the same.\n";

    // Refused whatever the case, the other files corrected all the same.
    CliRun r = run("correct --matrix '" + matrix_ + "' '" + path("a_UniCorr.bin") + "' '" +
                   path("b.bin") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path("a_UniCorr.bin") + refused);
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{"m.csv", "a_UniCorr.bin", "b.bin", "b_UniCorr.BIN"}));
    // Written after the folder check above, which would otherwise list it. The lower-case ending
    // tests that the name is matched without regard to case.
    test::write_file(path("b_unicorr.BIN"), v4.input());
    // The name shown as given, "sub/.." taken out.
    r = run("correct --matrix '" + matrix_ + "' '" + path("sub") + "/../b_unicorr.BIN'");
    EXPECT_EQ(r.status, 1);
    // The folder "sub" is never created, so the path has to be shortened as text and not by
    // looking it up on the disc.
    EXPECT_EQ(r.err, path("b_unicorr.BIN") + refused);

    // With --again the copy is corrected as any file is, under the usual name rule.
    r = run("correct --again --matrix '" + matrix_ + "' '" + path("a_UniCorr.bin") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The input was uncorrected despite its name, so one multiplication gives the expected bytes.
    // The suffix is added again, not replaced.
    EXPECT_EQ(test::read_file(path("a_UniCorr_UniCorr.BIN")), v4.expected());
}

TEST_F(CorrectCommand, DecimalSeparatorOption) {
    // Values without a separator read alike under either; only the report differs.
    test::write_file(path("exp.csv"), test::uniform_matrix_file("25e-1"));
    const FilePair f = turned_discs(BinRecordLayout::Header447, 2.5f);
    test::write_file(path("s.binx"), f.input());
    std::string reports[2];
    for (const int i : {0, 1}) {
        const CliRun r =
            run("correct --stats --decimal-separator " + std::string(i == 0 ? "." : ",") +
                " --matrix '" + path("exp.csv") + "' '" + path("s.binx") + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(test::read_file(path("s_UniCorr.binx")), f.expected());
        // Both rounds write to the same output names, so the report has to be read before the next
        // round replaces it.
        reports[i] = as_text(test::read_file(path("s_UniCorr_statistics.csv")));
    }
    // Only the overall values line (the fourth) takes the separator, each of its
    // numbers then quoted as one field.
    const std::size_t from = reports[0].find("SE,SD\r\n") + 7;
    const std::size_t to = reports[0].find('\r', from);
    ASSERT_NE(to, std::string::npos);
    // The line opens with three empty fields. They are put in here, and the loop starts three
    // characters further on to match.
    std::string line = ",,,";
    // Rebuilds the line field by field. The min() stops the last field at the line's end instead
    // of at a comma in a later line. For example, ",,,1.5,7" becomes ",,,"1,5",7": 1.5 gets a
    // comma and quotes, and 7 has no point and stays bare.
    for (std::size_t at = from + 3, end = 0; at <= to; at = end + 1) {
        end = std::min(reports[0].find(',', at), to);
        std::string value = reports[0].substr(at, end - at);
        if (const std::size_t dot = value.find('.'); dot != std::string::npos) {
            value[dot] = ',';
            value = '"' + value + '"';
        }
        // A length above 3 means a field has already been added, so a comma is needed before this
        // one.
        line += (line.size() > 3 ? "," : "") + value;
    }
    const std::string expected = reports[0].substr(0, from) + line + reports[0].substr(to);
    // Makes sure at least one value had a point to replace; otherwise the last check could pass
    // with the option doing nothing.
    EXPECT_NE(expected, reports[0]);
    EXPECT_EQ(reports[1], expected);
}

// A file cut short is refused with the exact message, then a hint that says by how
// much it falls short; region-of-interest records count among those copied unchanged.
TEST_F(CorrectCommand, CameraFilesAndFilesCutShort) {
    FilePair f = turned_discs(BinRecordLayout::Header507, 2.5f);
    const Bytes region = demo::build_region_record(demo::RegionSpec{.regions = 2});
    // A region record whose length is given as 0 must still be counted and copied, which makes 7 +
    // 2 = 9 unchanged records.
    const Bytes zero =
        demo::build_region_record(demo::RegionSpec{.regions = 1, .record_length = 0});
    f.add_bytes(region);
    f.add_bytes(zero);
    test::write_file(path("cam.binx"), f.input());
    const CliRun ok = run("correct --matrix '" + matrix_ + "' '" + path("cam.binx") + "'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("28 single-grain records corrected in 7 disc groups, 9 records copied "
                          "unchanged\n"),
              std::string::npos)
        << ok.out;
    EXPECT_EQ(test::read_file(path("cam_UniCorr.binx")), f.expected());
    const CliRun info = run("info '" + path("cam.binx") + "'");
    EXPECT_NE(info.out.find("Region-of-interest records: 2, copied unchanged\n"), std::string::npos)
        << info.out;

    Bytes cut = f.input();
    // Takes off the whole last record and 100 bytes of the region record before it, so the file
    // ends inside that one.
    cut.resize(cut.size() - zero.size() - 100);
    // Adding the 100 bytes back gives the region record's end, and subtracting its size gives its
    // start. The hint's numbers fit this: 1515 needed less 100 cut leaves 1415.
    const std::uint64_t at = cut.size() + 100 - region.size();
    test::write_file(path("cut.binx"), cut);
    const CliRun r = run("correct --matrix '" + matrix_ + "' '" + path("cut.binx") + "'");
    EXPECT_EQ(r.status, 1);
    // Seven complete disc groups come before the cut, yet no success is printed and, as the list
    // of names below shows, no partial output stays.
    EXPECT_EQ(r.out, "");
    const std::string where = "byte " + std::to_string(at);
    EXPECT_EQ(r.err, test::failure_lines(path("cut.binx"), where + ": Stream read error",
                                         FailureCode::RecordCutShort,
                                         "the record at " + where +
                                             " needs 1515 bytes and the file has 1415 left from "
                                             "there: usually the file was copied before the "
                                             "reader finished writing it"));
    const CliRun cut_info = run("info '" + path("cut.binx") + "'");
    EXPECT_NE(cut_info.out.find("Correction: would be refused at " + where +
                                ": Stream read error\nHint: the record at " + where),
              std::string::npos)
        << cut_info.out;
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{"m.csv", "cam.binx", "cam_UniCorr.binx", "cut.binx"}));
}

// The same text, two causes: a record before any disc group has no grid at all, a
// disc whose corner grains coincide has one that cannot be computed. The hint tells
// which.
TEST_F(CorrectCommand, ADivisionByZeroIsToldByItsCause) {
    FilePair before(BinRecordLayout::Header507);
    // Grain 5 opens the file with no grain 0 record before it, hence the failure at byte 0.
    before.add(RecordSpec{.grain = 5, .x = 200, .y = 300, .point_count = 1});
    FilePair same_place(BinRecordLayout::Header507);
    same_place.add(RecordSpec{.grain = 0, .point_count = 1});
    // Grain 1 is the first record the grid is needed for.
    const std::uint64_t first =
        same_place.add(RecordSpec{.grain = 1, .x = 300, .y = 300, .point_count = 1});
    // The remaining corners are all present, so the group is not refused as incomplete, but they
    // share grain 1's position. The failure is still expected at grain 1, although these records
    // come after it.
    for (const std::int32_t grain : {10, 91, 100, 5})
        same_place.add(RecordSpec{.grain = grain, .x = 300, .y = 300, .point_count = 1});
    test::write_file(path("before.binx"), before.input());
    test::write_file(path("same.binx"), same_place.input());

    const CliRun r = run("correct --matrix '" + matrix_ + "' '" + path("before.binx") + "' '" +
                         path("same.binx") + "'");
    EXPECT_EQ(r.status, 1);
    // The "division by zero" wording is the same for both files; only the failure code passed to
    // failure_lines sets them apart.
    EXPECT_EQ(r.err,
              test::failure_lines(path("before.binx"), "byte 0: Floating point division by zero",
                                  FailureCode::RecordBeforeDiscGroup) +
                  test::failure_lines(
                      path("same.binx"),
                      "byte " + std::to_string(first) + ": Floating point division by zero",
                      FailureCode::DivisionByZero));
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"m.csv", "before.binx", "same.binx"}));
}

TEST_F(CorrectCommand, MatrixOrUsageErrorsCorrectNothing) {
    test::write_file(path("s.binx"), turned_discs(BinRecordLayout::Header507, 1).input());
    const CliRun missing =
        run("correct --matrix '" + path("none.csv") + "' '" + path("s.binx") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    // The failure names the matrix file, not the valid input that was waiting for it.
    EXPECT_EQ(missing.err, test::failure_lines(path("none.csv"),
                                               "Cannot open file \"" + path("none.csv") +
                                                   "\". No such file or directory",
                                               FailureCode::CannotOpen));
    // A call without a matrix, or without any input, is a usage error and ends with 2, unlike the
    // 1 for a file that cannot be opened.
    EXPECT_EQ(run("correct '" + path("s.binx") + "'").status, 2);
    EXPECT_EQ(run("correct --matrix '" + matrix_ + "'").status, 2);
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"m.csv", "s.binx"}));
}

TEST_F(CorrectCommand, AnInterruptLeavesNoOutputAndEndsAsTheSignalAsks) {
    const FilePair f = turned_discs(BinRecordLayout::Header507, 2.5f);
    const std::string input = path("run.binx");
    test::write_file(input, f.input());
    // Stands for the output of an earlier run. An interrupted pass must neither replace nor empty
    // it.
    test::write_file(path("run_UniCorr.binx"), test::text_bytes("earlier"));

    // SIGTERM is blocked and pending when the program starts, so it arrives at a
    // known moment: as soon as the correction starts listening for it, before the
    // file is begun.
    const CliRun r =
        test::run_cli_prepared({"correct", "--stats", "--matrix", matrix_, input}, dir_.path(), [] {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGTERM);
            // Blocking has to come before raise(), or the signal would end the process before the
            // program starts. A blocked signal stays pending, and both the mask and the pending
            // signal carry over when a new program is executed.
            sigprocmask(SIG_BLOCK, &set, nullptr);
            raise(SIGTERM);
        });
    // The shell's convention for a process ended by a signal: SIGTERM is 15, so the status is 143.
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_EQ(r.err, "Interrupted: 1 file was not corrected, from " + input + " on.\n");

    EXPECT_EQ(test::read_file(input), f.input());
    EXPECT_EQ(as_text(test::read_file(path("run_UniCorr.binx"))), "earlier");
    // No statistics file and no temporary file either, though --stats was given.
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"m.csv", "run.binx", "run_UniCorr.binx"}));
}

}  // namespace
}  // namespace kalvenor
