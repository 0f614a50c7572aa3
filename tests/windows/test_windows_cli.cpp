// kalvenor-cli.exe as a Windows user runs it: names outside ASCII on the command
// line, inputs that must never be replaced, a target another program holds open.

#include <gtest/gtest.h>

#include <string>

#include "binfile/atomic_output.hpp"
#include "binfile/pass_messages.hpp"
#include "runtime/path_text.hpp"
#include "tests/cli/turned_discs.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/matrix_text.hpp"
#include "tests/windows/held_file.hpp"

namespace kalvenor {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::quoted;

constexpr std::string_view kCallRefused =
    "Nothing was corrected: no file this call writes may be one of its inputs or be written "
    "twice.\n";

class WindowsCli : public ::testing::Test {
  protected:
    void SetUp() override {
        test::write_file(dir_ / "m.csv", test::uniform_matrix_file("2.5"));
        test::write_file(dir_ / "a.bin", data_.input());
    }

    CliRun run(const std::string& args) { return test::run_cli(args, dir_.path(), ""); }
    std::string correct(const std::string& files) {
        return "correct --matrix " + quoted(dir_ / "m.csv") + " " + files;
    }
    std::string stored(const std::string& name) const {
        return std::string(msg::corrected_file_stored(path_text(dir_ / name))) + "\n";
    }

    test::ScratchFolder dir_;
    test::FilePair data_ = test::turned_discs(BinRecordLayout::Header272, 2.5f);
};

TEST_F(WindowsCli, NamesOutsideAsciiArriveWholeAndAreWrittenSo) {
    const std::string name = "\xCE\xA9mega \xC3\xA9t\xC3\xA9";  // "Ωmega été"
    test::write_file(dir_ / (name + ".bin"), data_.input());
    const CliRun r = run(correct(quoted(dir_ / (name + ".bin"))) + " --stats --factors");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), stored(name + "_UniCorr.BIN"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::read_file(dir_ / (name + "_UniCorr.BIN")), data_.expected());
    const std::string report = test::read_text(dir_ / (name + "_UniCorr_statistics.csv"));
    EXPECT_EQ(report.substr(0, report.find("\r\n")),
              "BIN file: " + path_text(dir_ / (name + ".bin")));
    EXPECT_TRUE(fs::exists(dir_ / (name + "_UniCorr_factors.csv")));
}

TEST_F(WindowsCli, TheInputIsNeverReplaced) {
    // Through a hard link at the corrected file's name: the same file, another name.
    fs::create_hard_link(dir_ / "a.bin", dir_ / "a_UniCorr.BIN");
    CliRun r = run(correct(quoted(dir_ / "a.bin")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path_text(dir_ / "a.bin") + ": Cannot create file \"" +
                         path_text(dir_ / "a_UniCorr.BIN") + "\". It is the input file\n" +
                         std::string(kCallRefused));
    EXPECT_EQ(test::read_file(dir_ / "a.bin"), data_.input());
    fs::remove(dir_ / "a_UniCorr.BIN");

    // A second run over what the first wrote, as `correct *.bin*` would give it.
    r = run(correct(quoted(dir_ / "a.bin")));
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(correct(quoted(dir_ / "a.bin") + " " + quoted(dir_ / "a_UniCorr.BIN")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("It is the input file"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with(kCallRefused)) << r.err;
    EXPECT_EQ(test::read_file(dir_ / "a.bin"), data_.input());
    EXPECT_EQ(test::read_file(dir_ / "a_UniCorr.BIN"), data_.expected());
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"a.bin", "a_UniCorr.BIN", "m.csv"}));
}

// The help tells how a console stops a correction, not of signals Windows has not got.
TEST_F(WindowsCli, TheHelpNamesTheConsolesWaysOfStopping) {
    for (const std::string args : {"--help", "correct --help"}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.out.find("Ctrl-Break"), std::string::npos) << args << r.out;
        EXPECT_EQ(r.out.find("SIGTERM"), std::string::npos) << args << r.out;
    }
}

TEST_F(WindowsCli, ATargetAnotherProgramHoldsOpenIsNamedAndKeptAsItWas) {
    test::write_file(dir_ / "a_UniCorr.BIN", std::string("an earlier result"));
    test::HeldFile held(dir_ / "a_UniCorr.BIN", test::kNoSharing);
    CliRun r = run(correct(quoted(dir_ / "a.bin")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, path_text(dir_ / "a.bin") + ": Cannot create file \"" +
                         path_text(dir_ / "a_UniCorr.BIN") + "\". " +
                         std::string(AtomicOutput::kHeldByAnotherProgram) + "\n");
    held.release();
    EXPECT_EQ(test::read_text(dir_ / "a_UniCorr.BIN"), "an earlier result");
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"a.bin", "a_UniCorr.BIN", "m.csv"}));

    r = run(correct(quoted(dir_ / "a.bin")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(dir_ / "a_UniCorr.BIN"), data_.expected());
}

}  // namespace
}  // namespace kalvenor
