// Runs kalvenor-cli correct and info as a user would and checks stdout, stderr,
// the files written and the exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "binfile/correction_pass.hpp"
#include "tests/binfile/binfile_test_support.hpp"

namespace kalvenor {
namespace {

using testing::Bytes;
using testing::FilePair;
using tools::RecordSpec;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string as_text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Six header lines, then 119 rows of a label and 119 values each followed by a comma.
std::string matrix_text(const std::string& value) {
    std::string text = "h\nh\nh\nh\nh\nh\n";
    for (int r = 0; r < kMatrixSize; ++r) {
        text += "row";
        for (int c = 0; c < kMatrixSize; ++c)
            text += "," + value;
        text += ",\n";
    }
    return text;
}

// Seven discs at position 2 turned a little differently each, so that the report
// has statistics and an overall block.
FilePair disc_file(BinRecordLayout layout, float factor) {
    FilePair f(layout);
    for (int run = 1; run <= 7; ++run) {
        const int dx = run * 7 % 5, dy = run * 3 % 4;
        const auto add = [&](std::int32_t grain, std::int32_t x, std::int32_t y) {
            f.add(RecordSpec{.run = run,
                             .position = 2,
                             .grain = grain,
                             .x = x + dx,
                             .y = y + dy,
                             .dose = 4.0f,
                             .point_count = 3},
                  4.0f * factor);
        };
        add(1, 100, 500 + run);
        add(10, 500, 500);
        add(91, 100, 100);
        add(100, 500 - run, 100);
        f.add(RecordSpec{.run = run, .position = 2, .grain = 0, .point_count = 5});
    }
    return f;
}

class CorrectCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("KALVENOR_BIN_DIR");
        ASSERT_NE(bin, nullptr) << "KALVENOR_BIN_DIR is not set";
        cli_ = std::filesystem::path(bin) / "kalvenor-cli";
        matrix_ = (dir_ / "m.csv").string();
        testing::write_file(matrix_, testing::text_bytes(matrix_text("2.5")));
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    CliRun run(const std::string& args, const std::string& env = "LC_ALL=C") {
        const std::string out = path("stdout.txt"), err = path("stderr.txt");
        const std::string command =
            env + " '" + cli_.string() + "' " + args + " >'" + out + "' 2>'" + err + "'";
        const int rc = std::system(command.c_str());
        CliRun result{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, as_text(testing::read_file(out)),
                      as_text(testing::read_file(err))};
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return result;
    }

    testing::ScratchFolder dir_;
    std::filesystem::path cli_;
    std::string matrix_;
};

TEST_F(CorrectCommand, CorrectsEachFileAndGoesOnPastFailures) {
    const FilePair v4 = disc_file(BinRecordLayout::Header272, 2.5f);
    const FilePair v8 = disc_file(BinRecordLayout::Header507, 2.5f);
    FilePair incomplete(BinRecordLayout::Header447);
    incomplete.add(RecordSpec{.grain = 0, .point_count = 2});
    const std::uint64_t group = incomplete.add(RecordSpec{.grain = 1, .point_count = 2});
    testing::write_file(path("a.bin"), v4.input());
    testing::write_file(path("b.bin"), incomplete.input());
    testing::write_file(path("c.x.bin"), v8.input());
    testing::write_file(path("d.bin"), Bytes{5, 0, 0, 0});

    const CliRun r =
        run("correct --stats --matrix '" + matrix_ + "' '" + path("a.bin") + "' '" + path("b.bin") +
            "' '" + path("missing.bin") + "' '" + path("c.x.bin") + "' '" + path("d.bin") + "'");
    EXPECT_EQ(r.status, 1);
    const std::string summary =
        "28 single-grain records corrected in 7 disc groups, 7 records copied unchanged\n";
    EXPECT_EQ(r.out, "Dose field corrected bin-file " + path("a_UniCorr.BIN") +
                         " succesfully stored\n" + summary + "Dose field corrected bin-file " +
                         path("c.x_UniCorr.binx") + " succesfully stored\n" + summary);
    EXPECT_EQ(r.err, path("b.bin") + ": byte " + std::to_string(group) +
                         ": Dose field corrected bin-file can only be generated if grain 1-100 "
                         "are all measured\n" +
                         path("missing.bin") + ": Cannot open file \"" + path("missing.bin") +
                         "\". No such file or directory\n" + path("d.bin") +
                         ": Bin file Version  5 is not supported\n");
    EXPECT_EQ(testing::read_file(path("a_UniCorr.BIN")), v4.expected());
    EXPECT_EQ(testing::read_file(path("c.x_UniCorr.binx")), v8.expected());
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
    const std::string report =
        correct_bin_file(path("a.bin"), m, CorrectionOptions{.statistics = true}).report;
    EXPECT_EQ(report.rfind("BIN file: " + path("a.bin") + "\r\n", 0), 0u) << report;
    EXPECT_EQ(as_text(testing::read_file(path("a_UniCorr_statistics.csv"))), report);
}

TEST_F(CorrectCommand, DecimalSeparatorOption) {
    // Values without a separator read alike under either; only the report differs.
    testing::write_file(path("exp.csv"), testing::text_bytes(matrix_text("25e-1")));
    const FilePair f = disc_file(BinRecordLayout::Header447, 2.5f);
    testing::write_file(path("s.binx"), f.input());
    std::string reports[2];
    for (const int i : {0, 1}) {
        const CliRun r =
            run("correct --stats --decimal-separator " + std::string(i == 0 ? "." : ",") +
                " --matrix '" + path("exp.csv") + "' '" + path("s.binx") + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testing::read_file(path("s_UniCorr.binx")), f.expected());
        reports[i] = as_text(testing::read_file(path("s_UniCorr_statistics.csv")));
    }
    // Only the overall values line (the fourth) takes the separator.
    std::string expected = reports[0];
    const std::size_t from = expected.find("SE,SD\r\n") + 7;
    std::replace(expected.begin() + static_cast<std::ptrdiff_t>(from),
                 expected.begin() + static_cast<std::ptrdiff_t>(expected.find('\r', from)), '.',
                 ',');
    EXPECT_NE(expected, reports[0]);
    EXPECT_EQ(reports[1], expected);
}

TEST_F(CorrectCommand, MatrixOrUsageErrorsCorrectNothing) {
    testing::write_file(path("s.binx"), disc_file(BinRecordLayout::Header507, 1).input());
    const CliRun missing =
        run("correct --matrix '" + path("none.csv") + "' '" + path("s.binx") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, path("none.csv") + ": Cannot open file \"" + path("none.csv") +
                               "\". No such file or directory\n");
    EXPECT_EQ(run("correct '" + path("s.binx") + "'").status, 2);
    EXPECT_EQ(run("correct --matrix '" + matrix_ + "'").status, 2);
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"m.csv", "s.binx"}));
}

TEST_F(CorrectCommand, InfoShowsGroupsAndWhyAFileIsRefused) {
    FilePair f(BinRecordLayout::Header272, 3);
    f.add(RecordSpec{.grain = 0, .point_count = 2});
    for (const auto& [grain, x, y] : {std::tuple{1, 100, 500}, std::tuple{10, 500, 500},
                                      std::tuple{91, 100, 100}, std::tuple{100, 500, 100}}) {
        f.add(RecordSpec{
            .run = 4, .set = 5, .position = 6, .grain = grain, .x = x, .y = y, .point_count = 2});
    }
    f.add(RecordSpec{.run = 4, .set = 5, .position = 7, .grain = 1, .point_count = 1});
    testing::write_file(path("i.bin"), f.input());
    const CliRun r = run("info '" + path("i.bin") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "File: " + path("i.bin") + "\n" + "Size: " + std::to_string(f.input().size()) +
                         " bytes\n" +
                         "Version: 3 (272-byte headers)\n"
                         "Records: 6\n"
                         "Disc groups: 2\n"
                         "  byte 280: run 4, set 5, position 6; grains 1/10/91/100 found 1/1/1/1; "
                         "centre (300, 300), corner spacing 400.000; corrects 4 single-grain "
                         "records\n"
                         "  byte 1400: run 4, set 5, position 7; grains 1/10/91/100 found 1/0/0/0; "
                         "refused: reference grains counted 1, not 4: grain 10 missing, grain 91 "
                         "missing, grain 100 missing\n"
                         "Correction: would be refused at byte 1400: Dose field corrected "
                         "bin-file can only be generated if grain 1-100 are all measured\n");

    testing::write_file(path("ok.bin"), disc_file(BinRecordLayout::Header507, 1).input());
    const CliRun ok = run("info '" + path("ok.bin") + "'");
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.find("Disc groups: 7\n"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("Would correct: 28 single-grain records corrected in 7 disc groups, 7 "
                          "records copied unchanged\nCorrection: would be corrected\n"),
              std::string::npos)
        << ok.out;

    const CliRun gone = run("info '" + path("gone.bin") + "'");
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, path("gone.bin") + ": Cannot open file \"" + path("gone.bin") +
                            "\". No such file or directory\n");
}

TEST_F(CorrectCommand, AnInterruptLeavesNoOutputAndEndsAsTheSignalAsks) {
    const FilePair f = disc_file(BinRecordLayout::Header507, 2.5f);
    const std::string input = path("run.binx");
    testing::write_file(input, f.input());
    testing::write_file(path("run_UniCorr.binx"), testing::text_bytes("earlier"));

    // SIGTERM is blocked and pending when the program starts, so it arrives at a
    // known moment: as soon as the correction starts listening for it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        raise(SIGTERM);
        const int err = open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        const std::string cli = cli_.string();
        execl(cli.c_str(), cli.c_str(), "correct", "--stats", "--matrix", matrix_.c_str(),
              input.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_NE(as_text(testing::read_file(path("stderr.txt"))).find("Interrupted"),
              std::string::npos);

    EXPECT_EQ(testing::read_file(input), f.input());
    EXPECT_EQ(as_text(testing::read_file(path("run_UniCorr.binx"))), "earlier");
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{"m.csv", "run.binx", "run_UniCorr.binx", "stderr.txt"}));
}

}  // namespace
}  // namespace kalvenor
