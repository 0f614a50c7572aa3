// kalvenor-cli correct as a user meets it: the summary and warnings of each pass,
// the factors table, the refusal to write over the input, interrupts that come
// after a file was stored, --version and mistyped commands.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "binfile/correction_pass.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/matrix_text.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::Bytes;
using test::FilePair;

using test::CliRun;

// Builds small record files in a scratch folder, runs the command-line program on them through the
// shell, and compares exit status, standard output, standard error and stored files with exact
// expectations. A FilePair holds the bytes to feed in and the bytes a right correction gives. The
// dose passed as the second argument of add goes into the expected side, and a record added
// without one is expected back unchanged. The matrix is 1.5 in every cell, so the expected factor
// does not depend on where a grain lies.
void add_disc(FilePair& f, std::int32_t run, std::int32_t position, float factor) {
    // Grains 1, 10, 91 and 100 form a square from 100 to 500 with grain 50 at its middle. Each
    // call therefore adds five single-grain records, the source of the counts 5, 7 and 10 in the
    // expected summaries, and a corner spacing of 500 - 100 = 400.
    for (const auto& [grain, x, y] :
         {std::tuple{1, 100, 500}, std::tuple{10, 500, 500}, std::tuple{91, 100, 100},
          std::tuple{100, 500, 100}, std::tuple{50, 300, 300}}) {
        // A dose of 2 with factor 1.5 must come out as 3, so the factor has to match the matrix
        // the test corrects with.
        f.add(RecordSpec{.run = run,
                         .position = position,
                         .grain = grain,
                         .x = x,
                         .y = y,
                         .dose = 2.0f,
                         .point_count = 1},
              2.0f * factor);
    }
}

// GoogleTest constructs a new fixture for each test, so each starts with a scratch folder of its
// own that holds just the matrix.
class CorrectOutputs : public ::testing::Test {
  protected:
    void SetUp() override {
        matrix_ = path("m.csv");
        // The matrix file stays in the folder, which is why the complete folder listings below
        // have to name m.csv too.
        test::write_file(matrix_, test::uniform_matrix_file("1.5"));
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The C locale is the default so that decimal marks and system messages do not follow the
    // environment of whoever runs the tests. A caller that passes its own env replaces this value
    // and must set LC_ALL again.
    CliRun run(const std::string& args, const std::string& env = "LC_ALL=C") {
        return test::run_cli(args, dir_.path(), env);
    }

    // Takes a bare file name and makes the full path itself. The paths are quoted for the shell,
    // but options is not, so one string can carry several options or none.
    std::string correct(const std::string& options, const std::string& file) {
        return "correct " + options + " --matrix '" + matrix_ + "' '" + path(file) + "'";
    }

    test::ScratchFolder dir_;
    std::string matrix_;
};

// The status follows the shell's convention for a program ended by a signal: SIGTERM is 15, so 143
// is expected.
bool ended_by_sigterm(int status) {
    return status == 128 + SIGTERM;
}

// The text is compared character for character, so it may change only together with the program's
// message.
std::string stored(const std::string& output) {
    return "Dose field corrected bin-file " + output + " succesfully stored\n";
}

TEST_F(CorrectOutputs, FactorsTableBesideTheCorrectedFileAsTheCoreWritesIt) {
    FilePair f(BinRecordLayout::Header447);
    add_disc(f, 1, 1, 1.5f);
    add_disc(f, 2, 1, 1.5f);
    // Grain 0 gets no expected dose, so it must be copied as it is and count as the one unchanged
    // record.
    f.add(RecordSpec{.run = 2, .position = 1, .grain = 0, .point_count = 3});
    test::write_file(path("s.binx"), f.input());

    const CliRun r = run(correct("--factors --stats", "s.binx"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, stored(path("s_UniCorr.binx")) +
                         "10 single-grain records corrected in 2 disc groups, 1 record copied "
                         "unchanged\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::read_file(path("s_UniCorr.binx")), f.expected());

    // Runs the same correction in this process, with a matrix equal to m.csv, to get the table the
    // command's file must match.
    CorrectionMatrix m{};
    for (auto& row : m)
        row.fill(1.5);
    std::string table;
    // The callback is asked for a sink for the table and returns one that appends each chunk. The
    // sink refers to the local string table, so table must outlive the call.
    correct_bin_file(
        path("s.binx"), m,
        CorrectionOptions{.factors = [&](const std::filesystem::path&, const FileIdentity&) {
            return [&](std::string_view chunk) { table += chunk; };
        }});
    EXPECT_EQ(test::as_text(test::read_file(path("s_UniCorr_factors.csv"))), table);
    // Ten corrected records and one line more; the copied grain 0 record adds no line.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 11);
    // The listing is taken after both passes, so a temporary file left by either one would show up
    // here.
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{"m.csv", "s.binx", "s_UniCorr.binx",
                                     "s_UniCorr_statistics.csv", "s_UniCorr_factors.csv"}));

    // A pass that fails leaves no table, as it leaves no corrected file.
    FilePair incomplete(BinRecordLayout::Header447);
    // Grain 1 alone lacks the reference grains 10, 91 and 100, so the disc has no complete
    // geometry and the file is refused.
    incomplete.add(RecordSpec{.grain = 1, .point_count = 1});
    test::write_file(path("bad.binx"), incomplete.input());
    const CliRun bad = run(correct("--factors", "bad.binx"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("bad_UniCorr_factors.csv")));
    EXPECT_FALSE(std::filesystem::exists(path("bad_UniCorr.binx")));
}

TEST_F(CorrectOutputs, WarningsNameWhatAUserShouldLookAt) {
    // Whole-disc records only: stored, but nothing was corrected.
    FilePair whole(BinRecordLayout::Header272);
    for (int run = 1; run <= 3; ++run)
        whole.add(RecordSpec{.run = run, .grain = 0, .point_count = 2});
    test::write_file(path("whole.bin"), whole.input());
    const CliRun nothing = run(correct("", "whole.bin"));
    // A warning does not change the status: the file was stored, so the call succeeds with text on
    // standard error.
    EXPECT_EQ(nothing.status, 0);
    // For the input whole.bin the output's extension is expected in capitals, unlike .binx above.
    EXPECT_EQ(nothing.out, stored(path("whole_UniCorr.BIN")) +
                               "0 single-grain records corrected in 0 disc groups, 3 records "
                               "copied unchanged\n");
    EXPECT_EQ(nothing.err, path("whole.bin") +
                               ": warning: nothing corrected: the file holds no single-grain "
                               "records with data\n");

    // Grains of a disc measured without its corner grains take the geometry in force.
    FilePair borrowed(BinRecordLayout::Header507);
    // This disc is added first, so its group starts at byte 0, the offset the warning must give.
    add_disc(borrowed, 1, 4, 1.5f);
    // Position 5 has only grains 20 and 30 and no corners, so both must be corrected with the
    // geometry of position 4.
    for (const std::int32_t grain : {20, 30})
        borrowed.add(RecordSpec{.run = 1, .position = 5, .grain = grain, .point_count = 1}, 1.5f);
    test::write_file(path("b.binx"), borrowed.input());
    const CliRun warned = run(correct("", "b.binx"));
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err, path("b.binx") +
                              ": warning: run 1, set 1, position 5: 2 single-grain records "
                              "corrected with the geometry of run 1, set 1, position 4 (disc "
                              "group at byte 0); their own disc has no disc group there\n");
    EXPECT_EQ(test::read_file(path("b_UniCorr.binx")), borrowed.expected());

    // info tells the same, disc by disc.
    const CliRun info = run("info '" + path("b.binx") + "'");
    EXPECT_EQ(info.status, 0);
    // Seven is the five grains of position 4 plus the two borrowed ones of position 5, while the
    // group count stays 1.
    EXPECT_NE(info.out.find("corner spacing 400.000; corrects 7 single-grain records\n"
                            "Would correct: 7 single-grain records corrected in 1 disc group, 0 "
                            "records copied unchanged\n"
                            "Warning: run 1, set 1, position 5: 2 single-grain records corrected "
                            "with the geometry of run 1, set 1, position 4 (disc group at byte 0); "
                            "their own disc has no disc group there\n"
                            "Correction: would be corrected\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(run("info '" + path("whole.bin") + "'").out.find("Warning: nothing corrected"),
              std::string::npos);
}

TEST_F(CorrectOutputs, ALinkToItsOwnOutputIsRefused) {
    FilePair f(BinRecordLayout::Header272);
    add_disc(f, 1, 1, 1.5f);
    test::write_file(path("real_UniCorr.BIN"), f.input());
    // The output name made from real.bin is real_UniCorr.BIN, which is the very file the link
    // points to. Comparing the two names alone would not show that they are one file.
    std::filesystem::create_symlink(path("real_UniCorr.BIN"), path("real.bin"));

    const CliRun r = run(correct("--stats --factors", "real.bin"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, path("real.bin") + ": Cannot create file \"" + path("real_UniCorr.BIN") +
                         "\". It is the input file\n"
                         "Nothing was corrected: no file this call writes may be one of its "
                         "inputs or be written twice.\n");
    EXPECT_EQ(test::read_file(path("real_UniCorr.BIN")), f.input());
    // Neither the statistics nor the factors table may exist: the refusal has to come before
    // anything is written.
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"m.csv", "real.bin", "real_UniCorr.BIN"}));
}

// A signal that comes just after a corrected file was put in place: that file counts
// as done and is reported as stored, the files after it are not begun, and the
// program still ends as the signal asks.
TEST_F(CorrectOutputs, AnInterruptAfterTheFileWasStoredCountsItAsDone) {
    FilePair f(BinRecordLayout::Header507);
    add_disc(f, 1, 1, 1.5f);
    test::write_file(path("a.binx"), f.input());
    test::write_file(path("b.binx"), f.input());
    // The sanitizer build's runtime must otherwise come first among preloaded libraries.
    const std::string env =
        "LC_ALL=C ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='" RENAME_THEN_SIGNAL "'";

    // Written out by hand because correct() takes one file, and the interrupt needs a second one
    // that is not begun.
    const CliRun both = run("correct --stats --matrix '" + matrix_ + "' '" + path("a.binx") +
                                "' '" + path("b.binx") + "'",
                            env);
    EXPECT_TRUE(ended_by_sigterm(both.status)) << both.status;
    EXPECT_EQ(both.out, stored(path("a_UniCorr.binx")) +
                            "5 single-grain records corrected in 1 disc group, 0 records copied "
                            "unchanged\n");
    EXPECT_EQ(both.err, "Interrupted: 1 file was not corrected, from " + path("b.binx") + " on.\n");
    EXPECT_EQ(test::read_file(path("a_UniCorr.binx")), f.expected());
    // The report asked for with --stats belongs to the finished file, so it must be there despite
    // the signal.
    EXPECT_TRUE(std::filesystem::exists(path("a_UniCorr_statistics.csv")));
    EXPECT_FALSE(std::filesystem::exists(path("b_UniCorr.binx")));

    // The last file: stored, and nothing said that is not so.
    const CliRun last = run(correct("", "b.binx"), env);
    EXPECT_TRUE(ended_by_sigterm(last.status)) << last.status;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the summary after it unchecked.
    EXPECT_EQ(last.out.rfind(stored(path("b_UniCorr.binx")), 0), 0u) << last.out;
    EXPECT_EQ(last.err, "");
    EXPECT_EQ(test::read_file(path("b_UniCorr.binx")), f.expected());
}

TEST_F(CorrectOutputs, VersionAndMistypedCommands) {
    const CliRun version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kalvenor-cli 1.5\n");

    // Status 2 marks wrong usage, as against 1 for a file that failed. No x.bin exists here, so
    // the command name must be judged before any file is opened.
    const CliRun typo = run("corect --matrix m.csv x.bin");
    EXPECT_EQ(typo.status, 2);
    EXPECT_EQ(typo.out, "");
    EXPECT_EQ(typo.err,
              "kalvenor-cli: unknown command 'corect'; the commands are correct, matrix, info, "
              "build-matrix and check-matrix "
              "(see kalvenor-cli --help)\n");

    // A mistyped option is named, with the option meant when one is close.
    const struct {
        const char* args;
        const char* err;
    } kOptions[] = {
        {"correct --stat --matrix m.csv x.bin",
         "kalvenor-cli correct: unknown option '--stat'; did you mean --stats?\n"},
        {"correct --matirx=m.csv x.bin",
         "kalvenor-cli correct: unknown option '--matirx'; did you mean --matrix?\n"},
        {"matrix --dunp m.csv",
         "kalvenor-cli matrix: unknown option '--dunp'; did you mean --dump?\n"},
        {"info --colour x.bin", "kalvenor-cli info: unknown option '--colour'\n"},
    };
    for (const auto& c : kOptions) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err, std::string(c.err) + "Run with --help for more information.\n") << c.args;
    }
}

}  // namespace
}  // namespace kalvenor
