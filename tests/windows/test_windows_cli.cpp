// kalvenor-cli.exe as a Windows user runs it: names outside ASCII on the command
// line, inputs that must never be replaced or removed, names as Windows compares
// them, paths in its own form, files another program holds open, device names.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "binfile/atomic_output.hpp"
#include "binfile/pass_messages.hpp"
#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"
#include "tests/cli/turned_discs.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/failure_lines.hpp"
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

// The path of a short (8.3) name Windows gives `path`; empty when it has none.
fs::path short_name_of(const fs::path& path) {
    std::wstring buffer(1024, L'\0');
    const DWORD n = ::GetShortPathNameW(path.c_str(), buffer.data(), 1024);
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return fs::path(buffer);
}

// Files whose outputs or inputs collide only as Windows compares names (by case,
// trailing dots and blanks, short names): the whole call is refused before anything
// is written, as the same call with equal names is.
TEST_F(WindowsCli, NamesWindowsTakesForOneFileAreRefusedBeforeAnythingIsWritten) {
    const test::FilePair binx = test::turned_discs(BinRecordLayout::Header507, 2.5f);
    test::write_file(dir_ / "run.bin", binx.input());
    test::write_file(dir_ / "RUN.binx", binx.input());
    test::write_file(dir_ / "run file long.bin", data_.input());
    const fs::path short_name = short_name_of(dir_ / "run file long.bin");
    ASSERT_FALSE(short_name.empty());
    const std::string cases[] = {
        // Two files whose corrected files, reports and factors tables differ in case.
        quoted(dir_ / "run.bin") + " " + quoted(dir_ / "RUN.binx"),
        // One file named twice: by case, with a trailing dot or blank, by short name.
        quoted(dir_ / "a.bin") + " " + quoted(dir_ / "A.BIN"),
        quoted(dir_ / "a.bin") + " " + quoted(dir_ / "a.bin."),
        quoted(dir_ / "a.bin") + " " + quoted(dir_ / "a.bin "),
        quoted(dir_ / "run file long.bin") + " " + quoted(short_name),
        // An output that is another call's input but for case: a_UniCorr.BIN exists.
        quoted(dir_ / "a.bin") + " " + quoted(dir_ / "A_UNICORR.bin"),
    };
    test::write_file(dir_ / "a_UniCorr.BIN", data_.expected());
    for (const std::string& files : cases) {
        const std::set<std::string> before = dir_.names();
        const CliRun r = run(correct(files) + " --stats --factors");
        EXPECT_EQ(r.status, 1) << files;
        EXPECT_EQ(r.out, "") << files;
        EXPECT_TRUE(r.err.ends_with(kCallRefused)) << files << "\n" << r.err;
        EXPECT_EQ(dir_.names(), before) << files;
    }
    EXPECT_EQ(test::read_file(dir_ / "run.bin"), binx.input());
    EXPECT_EQ(test::read_file(dir_ / "a.bin"), data_.input());
}

// The outputs are named after the file the system opens, not the name as typed.
TEST_F(WindowsCli, OutputsAreNamedAsWindowsResolvesTheInput) {
    test::write_file(dir_ / "run file long.bin", data_.input());
    const fs::path short_name = short_name_of(dir_ / "run file long.bin");
    ASSERT_FALSE(short_name.empty());
    for (const auto& [given, output] :
         {std::pair{quoted(dir_ / "a.bin."), "a_UniCorr.BIN"},
          std::pair{quoted(short_name), "run file long_UniCorr.BIN"}}) {
        const CliRun r = run(correct(given));
        EXPECT_EQ(r.status, 0) << given << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), stored(output)) << given;
        EXPECT_EQ(test::read_file(dir_ / output), data_.expected()) << given;
    }
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{"a.bin", "a_UniCorr.BIN", "m.csv", "run file long.bin",
                                     "run file long_UniCorr.BIN"}));
}

// A data file named like a leftover of a killed pass is an input like any other: the
// clean-up of leftovers before the first output leaves it, and it is corrected.
TEST_F(WindowsCli, AnInputNamedLikeALeftoverIsCorrectedNotRemoved) {
    const std::string odd = ".data.kalvenor-abcdefgh.tmp";
    const std::string leftover = ".a_UniCorr.BIN.kalvenor-ABCDEFGH.tmp";
    test::write_file(dir_ / odd, data_.input());
    test::write_file(dir_ / leftover, std::string("left by a killed pass"));
    const CliRun r = run(correct(quoted(dir_ / "a.bin") + " " + quoted(dir_ / odd)) + " --stats");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(dir_ / odd), data_.input());
    EXPECT_EQ(test::read_file(dir_ / ".data.kalvenor-abcdefgh_UniCorr.BIN"), data_.expected());
    EXPECT_FALSE(fs::exists(dir_ / leftover));
}

// Paths in messages and reports as Windows writes them, whichever way they were typed;
// a "\\?\" path kept whole.
TEST_F(WindowsCli, PathsAreShownInTheWindowsForm) {
    std::string forward = path_text(dir_ / "a.bin");
    std::replace(forward.begin(), forward.end(), '\\', '/');
    const std::string literal = "\\\\?\\" + path_text(dir_ / "a.bin");
    const std::string literal_folder = "\\\\?\\" + path_text(dir_.path());
    for (const auto& [given, shown, folder] :
         {std::tuple{forward, path_text(dir_ / "a.bin"), path_text(dir_.path())},
          std::tuple{literal, literal, literal_folder}}) {
        CliRun r = run(correct("\"" + given + "\" --stats"));
        EXPECT_EQ(r.status, 0) << given << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
                  std::string(msg::corrected_file_stored(folder + "\\a_UniCorr.BIN")) + "\n");
        const std::string report = test::read_text(dir_ / "a_UniCorr_statistics.csv");
        EXPECT_EQ(report.substr(0, report.find("\r\n")), "BIN file: " + shown) << given;

        r = run("info \"" + given + "\"");
        EXPECT_EQ(r.status, 0) << given << r.err;
        EXPECT_NE(r.out.find("File: " + shown + "\n"), std::string::npos) << given << r.out;
    }
}

TEST_F(WindowsCli, InputsHeldOpenOrNamedLikeDevicesAreRefusedAsSuch) {
    {
        test::HeldFile held(dir_ / "a.bin", test::kNoSharing);
        const CliRun r = run(correct(quoted(dir_ / "a.bin")));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, test::failure_lines(path_text(dir_ / "a.bin"),
                                             "Cannot open file \"" + path_text(dir_ / "a.bin") +
                                                 "\". " + std::string(msg::kHeldByAnotherProgram),
                                             FailureCode::CannotOpen));
    }
    for (const std::string name : {"CON.bin", "nul.bin", "AUX", "COM1.bin"}) {
        const std::string base = name.substr(0, name.find('.'));
        const CliRun r = run(correct(quoted(dir_ / name)));
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err,
                  test::failure_lines(path_text(dir_ / name),
                                      "Cannot open file \"" + path_text(dir_ / name) + "\". " +
                                          base + " is a device name on Windows, not a file",
                                      FailureCode::CannotOpen))
            << name;
    }
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"a.bin", "m.csv"}));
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
    EXPECT_EQ(r.err,
              test::failure_lines(path_text(dir_ / "a.bin"),
                                  "Cannot create file \"" + path_text(dir_ / "a_UniCorr.BIN") +
                                      "\". " + std::string(AtomicOutput::kHeldByAnotherProgram),
                                  FailureCode::CannotCreate));
    held.release();
    EXPECT_EQ(test::read_text(dir_ / "a_UniCorr.BIN"), "an earlier result");
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"a.bin", "a_UniCorr.BIN", "m.csv"}));

    r = run(correct(quoted(dir_ / "a.bin")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(dir_ / "a_UniCorr.BIN"), data_.expected());
}

}  // namespace
}  // namespace kalvenor
