// kalvenor-cli correct and the signals of whoever started it: a file-size limit
// fails one file and the next is still corrected, a signal the caller ignored stays
// ignored, an interrupt names the files not begun, and standard output that nobody
// reads any more (a closed pipe) ends the call as an interrupt does.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/cli/turned_discs.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/failure_lines.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/matrix_text.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::CliRun;
using test::FilePair;
namespace fs = std::filesystem;

// The sanitizer build's runtime must otherwise come first among preloaded libraries.
const std::string kPreloadOrder = "ASAN_OPTIONS=verify_asan_link_order=0";

std::string stored(const fs::path& output) {
    return "Dose field corrected bin-file " + output.string() + " succesfully stored\n";
}
const std::string kSummary =
    "28 single-grain records corrected in 7 disc groups, 7 records copied unchanged\n";

class CorrectSignals : public ::testing::Test {
  protected:
    void SetUp() override {
        test::write_file(dir_ / "m.csv", test::uniform_matrix_file("1.5"));
        for (const char* name : {"g1.binx", "g2.binx", "g3.binx"})
            test::write_file(dir_ / name, file_.input());
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::vector<std::string> correct(const std::vector<std::string>& names,
                                     const std::string& option = "--stats") const {
        std::vector<std::string> args{"correct", option, "--matrix", path("m.csv")};
        for (const std::string& name : names)
            args.push_back(path(name));
        return args;
    }

    void expect_corrected(const std::string& stem) const {
        EXPECT_EQ(test::read_file(dir_ / (stem + "_UniCorr.binx")), file_.expected()) << stem;
    }

    void expect_only(std::set<std::string> outputs) const {
        outputs.insert({"m.csv", "g1.binx", "g2.binx", "g3.binx"});
        EXPECT_EQ(dir_.names(), outputs);
    }

    const FilePair file_ = test::turned_discs(BinRecordLayout::Header507, 1.5f);
    test::ScratchFolder dir_;
};

// Past a file-size limit the write fails ("Stream write error") for that file; the
// next is corrected, whether the caller left SIGXFSZ to end the program or ignored it.
TEST_F(CorrectSignals, FileSizeLimitFailsThatFileAlone) {
    FilePair big(BinRecordLayout::Header507);
    for (const RecordSpec& r :
         {RecordSpec{.grain = 0, .point_count = 100'000}, RecordSpec{.grain = 0, .point_count = 3}})
        big.add(r);
    test::write_file(dir_ / "big.binx", big.input());
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        SCOPED_TRACE(disposition == SIG_DFL ? "SIGXFSZ default" : "SIGXFSZ ignored");
        const CliRun r = test::run_cli_prepared(correct({"big.binx", "g1.binx"}), dir_.path(), [&] {
            ::signal(SIGXFSZ, disposition);
            const rlimit limit{64 << 10, 64 << 10};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, test::failure_lines(path("big.binx"), "Stream write error",
                                             FailureCode::WriteError));
        EXPECT_EQ(r.out, stored(dir_ / "g1_UniCorr.binx") + kSummary);
        expect_corrected("g1");
        expect_only({"big.binx", "g1_UniCorr.binx", "g1_UniCorr_statistics.csv"});
        fs::remove(dir_ / "g1_UniCorr.binx");
        fs::remove(dir_ / "g1_UniCorr_statistics.csv");
    }
}

// Started with a signal ignored (nohup, a script's background job), the program
// leaves it ignored: a signal that comes just after the first file was stored stops
// nothing.
TEST_F(CorrectSignals, IgnoredSignalsStayIgnored) {
    for (const int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        const CliRun r = test::run_cli_prepared(
            correct({"g1.binx", "g2.binx"}), dir_.path(), [&] { ::signal(signal_number, SIG_IGN); },
            {kPreloadOrder, "LD_PRELOAD=" RENAME_THEN_SIGNAL,
             "KALVENOR_TEST_SIGNAL=" + std::to_string(signal_number)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, stored(dir_ / "g1_UniCorr.binx") + kSummary +
                             stored(dir_ / "g2_UniCorr.binx") + kSummary);
        expect_corrected("g1");
        expect_corrected("g2");
        for (const char* name : {"g1_UniCorr.binx", "g1_UniCorr_statistics.csv", "g2_UniCorr.binx",
                                 "g2_UniCorr_statistics.csv"})
            fs::remove(dir_ / name);
    }
}

// A signal while a file is corrected: that file is left as it was (an earlier
// corrected file of it stays), the files after it are named, and the program ends by
// the signal.
TEST_F(CorrectSignals, InterruptDuringAFileNamesTheFilesNotBegun) {
    test::write_file(dir_ / "g2_UniCorr.binx", test::text_bytes("earlier"));
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        const CliRun r = test::run_cli_prepared(
            correct({"g1.binx", "g2.binx", "g3.binx"}), dir_.path(), [] {},
            {kPreloadOrder, "LD_PRELOAD=" READ_THEN_SIGNAL, "KALVENOR_TEST_SIGNAL_FILE=/g2.binx",
             "KALVENOR_TEST_SIGNAL=" + std::to_string(signal_number)});
        EXPECT_EQ(r.status, 128 + signal_number);
        EXPECT_EQ(r.out, stored(dir_ / "g1_UniCorr.binx") + kSummary);
        EXPECT_EQ(r.err, path("g2.binx") +
                             ": Interrupted: the file being corrected was left as it was.\n"
                             "Interrupted: 1 file was not corrected, from " +
                             path("g3.binx") + " on.\n");
        expect_corrected("g1");
        EXPECT_EQ(test::read_text(dir_ / "g2_UniCorr.binx"), "earlier");
        expect_only({"g1_UniCorr.binx", "g1_UniCorr_statistics.csv", "g2_UniCorr.binx"});
        fs::remove(dir_ / "g1_UniCorr.binx");
        fs::remove(dir_ / "g1_UniCorr_statistics.csv");
    }
}

// Standard output is a pipe whose reader has gone (as after `| head -1`): the first
// file is stored with its report, its success line cannot be told, and the call
// stops there, naming the files not begun. With SIGPIPE left to its default the
// program ends by it, as an interrupted one does; with SIGPIPE ignored, status 1.
TEST_F(CorrectSignals, ClosedStandardOutputEndsTheCall) {
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        SCOPED_TRACE(disposition == SIG_DFL ? "SIGPIPE default" : "SIGPIPE ignored");
        const CliRun r =
            test::run_cli_prepared(correct({"g1.binx", "g2.binx", "g3.binx"}), dir_.path(), [&] {
                ::signal(SIGPIPE, disposition);
                int ends[2];
                if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(126);
                ::close(ends[0]);
                ::close(ends[1]);
            });
        EXPECT_EQ(r.status, disposition == SIG_DFL ? 128 + SIGPIPE : 1);
        EXPECT_EQ(
            r.err,
            test::failure_lines("standard output", "Stream write error", FailureCode::WriteError) +
                "Interrupted: 2 files were not corrected, from " + path("g2.binx") + " on.\n");
        expect_corrected("g1");
        expect_only({"g1_UniCorr.binx", "g1_UniCorr_statistics.csv"});
        fs::remove(dir_ / "g1_UniCorr.binx");
        fs::remove(dir_ / "g1_UniCorr_statistics.csv");
    }
}

}  // namespace
}  // namespace kalvenor
