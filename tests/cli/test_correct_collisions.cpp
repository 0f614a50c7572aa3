// One kalvenor-cli correct call never writes over its own inputs: before the first
// byte is written it works out every path it will write, and refuses the whole call
// when one of them is one of its inputs (a data file or the matrix) or when two data
// files would write the same path. And what the call prints, and the report's
// "BIN file: " line, show a file name's control characters as a stand-in.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/turned_discs.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/failure_lines.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/matrix_text.hpp"

namespace kalvenor {
namespace {

using test::Bytes;
using test::CliRun;
namespace fs = std::filesystem;

const Bytes& v8_file() {
    static const Bytes bytes = test::turned_discs(BinRecordLayout::Header507, 1.5f).input();
    return bytes;
}

const Bytes& v4_file() {
    static const Bytes bytes = test::turned_discs(BinRecordLayout::Header272, 1.5f).input();
    return bytes;
}

// Runs kalvenor-cli in `folder`, with the file names as a user types them there.
CliRun run_in(const fs::path& folder, const std::vector<std::string>& args) {
    return test::run_cli_prepared(args, folder, [&] {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
    });
}

std::map<std::string, Bytes> contents(const test::ScratchFolder& dir) {
    std::map<std::string, Bytes> files;
    for (const std::string& name : dir.names())
        files[name] = test::read_file(dir / name);
    return files;
}

TEST(CallCollisions, RefusedWholeBeforeAnythingIsWritten) {
    const std::string matrix_text = test::uniform_matrix_file("1.5");
    struct Case {
        std::string name;
        std::map<std::string, const Bytes*> files;  // besides the matrix
        std::vector<std::string> args;              // after "correct --matrix <matrix>"
        std::vector<std::string> lines;             // the refusal's lines; "@" is the folder
        std::string matrix = "m.csv";
    };
    const Bytes* v8 = &v8_file();
    const Bytes* v4 = &v4_file();
    const std::vector<Case> cases{
        {"report over a data file",
         {{"p.bin", v8}, {"p_UniCorr_statistics.csv", v8}},
         {"--stats", "p_UniCorr_statistics.csv", "p.bin"},
         {"p.bin: Cannot create file \"@/p_UniCorr_statistics.csv\". It is the input file "
          "p_UniCorr_statistics.csv"}},
        {"report over a data file, other order",
         {{"p.bin", v8}, {"p_UniCorr_statistics.csv", v8}},
         {"--stats", "p.bin", "p_UniCorr_statistics.csv"},
         {"p.bin: Cannot create file \"@/p_UniCorr_statistics.csv\". It is the input file "
          "p_UniCorr_statistics.csv"}},
        {"corrected file over a later input not there yet",
         {{"x.bin", v8}},
         {"x.bin", "x_UniCorr.binx"},
         {"x.bin: Cannot create file \"@/x_UniCorr.binx\". It is the input file "
          "x_UniCorr.binx"}},
        {"corrected file over an earlier input",
         {{"x.bin", v8}, {"x_UniCorr.binx", v8}},
         {"x_UniCorr.binx", "x.bin"},
         {"x.bin: Cannot create file \"@/x_UniCorr.binx\". It is the input file "
          "x_UniCorr.binx"}},
        {"factors table over the matrix",
         {{"p.bin", v4}},
         {"--factors", "p.bin"},
         {"p.bin: Cannot create file \"@/p_UniCorr_factors.csv\". It is the input file "
          "p_UniCorr_factors.csv"},
         "p_UniCorr_factors.csv"},
        {"three files, one corrected name",
         {{"a.bin", v8}, {"a.binx", v8}, {"a", v8}},
         {"a.bin", "a.binx", "a"},
         {"a.binx: Cannot create file \"@/a_UniCorr.binx\". It is also written for a.bin",
          "a: Cannot create file \"@/a_UniCorr.binx\". It is also written for a.bin",
          "a: Cannot create file \"@/a_UniCorr.binx\". It is also written for a.binx"}},
        {"one file twice",
         {{"a.bin", v4}},
         {"a.bin", "./a.bin"},
         {"./a.bin: Cannot create file \"@/./a_UniCorr.BIN\". It is also written for a.bin"}},
        // Versions 8 and 4 give different corrected names, but one report name.
        {"reports only",
         {{"a.bin", v8}, {"a.binx", v4}},
         {"--stats", "a.binx", "a.bin"},
         {"a.bin: Cannot create file \"@/a_UniCorr_statistics.csv\". It is also written for "
          "a.binx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::write_file(dir / c.matrix, matrix_text);
        for (const auto& [name, bytes] : c.files)
            test::write_file(dir / name, *bytes);
        const auto before = contents(dir);

        std::vector<std::string> args{"correct", "--matrix", c.matrix};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = run_in(dir.path(), args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string expected;
        for (std::string line : c.lines) {
            line.replace(line.find('@'), 1, dir.path().string());
            expected += line + "\n";
        }
        expected +=
            "Nothing was corrected: no file this call writes may be one of its inputs or be "
            "written twice.\n";
        EXPECT_EQ(r.err, expected);
        EXPECT_TRUE(contents(dir) == before) << "a file was written";
    }
}

// A link at an output's path that leads to another input counts as that input, as a
// link to the file's own input does.
TEST(CallCollisions, LinksLeadingToAnInput) {
    test::ScratchFolder dir;
    test::write_file(dir / "m.csv", test::uniform_matrix_file("1.5"));
    test::write_file(dir / "a.bin", v8_file());
    test::write_file(dir / "b.bin", v4_file());
    fs::create_symlink("b.bin", dir / "a_UniCorr.binx");
    fs::create_hard_link(dir / "a.bin", dir / "b_UniCorr.BIN");
    const auto before = contents(dir);

    const CliRun r = run_in(dir.path(), {"correct", "--matrix", "m.csv", "a.bin", "b.bin"});
    EXPECT_EQ(r.status, 1);
    const std::string d = dir.path().string();
    EXPECT_EQ(r.err, "a.bin: Cannot create file \"" + d +
                         "/a_UniCorr.binx\". It is the input file b.bin\n"
                         "b.bin: Cannot create file \"" +
                         d +
                         "/b_UniCorr.BIN\". It is the input file a.bin\n"
                         "Nothing was corrected: no file this call writes may be one of its "
                         "inputs or be written twice.\n");
    EXPECT_TRUE(contents(dir) == before);
    EXPECT_TRUE(fs::is_symlink(dir / "a_UniCorr.binx"));
}

// A folder that folds case, on a file system mounted for the test (which needs root
// and a kernel that has one): a tmpfs or an ext4 image with a casefold folder, else
// a FAT image, else an exFAT image through FUSE (exfat-fuse, where the kernel has
// neither FAT nor casefold but FUSE). `path()` is empty when none could be mounted here.
class CaseFoldingFolder {
  public:
    CaseFoldingFolder() {
        if (::geteuid() != 0) return;
        const std::string at = mount_point_.path().string();
        const std::string image = (scratch_ / "fs.img").string();
        const std::string quiet = " >/dev/null 2>&1";
        const std::vector<std::pair<std::string, std::string>> ways{
            {"mount -t tmpfs -o casefold tmpfs '" + at + "'", "cf"},
            {"truncate -s 32M '" + image + "' && mkfs.ext4 -q -F -O casefold '" + image +
                 "' && mount -o loop '" + image + "' '" + at + "'",
             "cf"},
            {"rm -f '" + image + "' && truncate -s 32M '" + image + "' && mkfs.vfat '" + image +
                 "' && mount -o loop '" + image + "' '" + at + "'",
             ""},
            {"rm -f '" + image + "' && truncate -s 32M '" + image + "' && mkfs.exfat '" + image +
                 "' && mount -o loop -t exfat-fuse '" + image + "' '" + at + "'",
             ""},
        };
        for (const auto& [mount, folder] : ways) {
            if (std::system(("(" + mount + ")" + quiet).c_str()) != 0) continue;
            mounted_ = true;
            fs::path candidate = mount_point_.path() / folder;
            if (!folder.empty()) {
                fs::create_directory(candidate);
                if (std::system(("chattr +F '" + candidate.string() + "'" + quiet).c_str()) != 0) {
                    unmount();
                    continue;
                }
            }
            test::write_file(candidate / "probe", std::string("x"));
            if (fs::exists(candidate / "PROBE")) {
                fs::remove(candidate / "probe");
                path_ = candidate;
                return;
            }
            unmount();
        }
    }
    ~CaseFoldingFolder() { unmount(); }
    CaseFoldingFolder(const CaseFoldingFolder&) = delete;
    CaseFoldingFolder& operator=(const CaseFoldingFolder&) = delete;

    const fs::path& path() const { return path_; }

  private:
    void unmount() {
        if (mounted_) {
            const std::string command = "umount '" + mount_point_.path().string() + "'";
            if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
        }
        mounted_ = false;
    }

    test::ScratchFolder scratch_;
    test::ScratchFolder mount_point_;
    bool mounted_ = false;
    fs::path path_;
};

// In a folder that folds case, names that differ only in case are one file: calls
// whose outputs would meet there are refused whole, as equal names are.
TEST(CallCollisions, NamesACaseFoldingFolderTakesForOneFile) {
    const CaseFoldingFolder folder;
    if (folder.path().empty()) GTEST_SKIP() << "no case-folding file system can be mounted here";
    const fs::path& dir = folder.path();
    test::write_file(dir / "m.csv", test::uniform_matrix_file("1.5"));
    test::write_file(dir / "run.bin", v8_file());
    test::write_file(dir / "RUN.binx", v8_file());
    std::vector<std::vector<std::string>> calls{{"run.bin", "RUN.binx"}, {"run.bin", "Run.bin"}};
    // FAT drops trailing dots: x.bin. is x.bin there, and its outputs are x.bin's.
    if (fs::exists(dir / "run.bin.")) calls.push_back({"run.bin", "run.bin."});
    for (const std::vector<std::string>& files : calls) {
        std::vector<std::string> args{"correct", "--stats", "--factors", "--matrix", "m.csv"};
        args.insert(args.end(), files.begin(), files.end());
        const CliRun r = run_in(dir, args);
        EXPECT_EQ(r.status, 1) << files[1];
        EXPECT_NE(r.err.find("It is also written for run.bin"), std::string::npos) << r.err;
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"m.csv", "run.bin", "RUN.binx"})) << files[1];
    }
}

// A name with a line break, a carriage return or a tab stays on its line: in the
// report's "BIN file: " line and in every message, such characters show as "?".
TEST(ShownNames, ControlCharactersInANameKeepLinesWhole) {
    test::ScratchFolder dir;
    test::write_file(dir / "m.csv", test::uniform_matrix_file("1.5"));
    const std::string hostile = "c\n=1+2,cmd.bin";
    const std::string unsupported = "t\tab\r.bin";
    test::write_file(dir / hostile, v8_file());
    test::write_file(dir / unsupported, Bytes{5, 0, 0, 0});

    const CliRun r =
        run_in(dir.path(), {"correct", "--stats", "--matrix", "m.csv", hostile, unsupported});
    const std::string d = dir.path().string();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Dose field corrected bin-file " + d +
                         "/c?=1+2,cmd_UniCorr.binx succesfully stored\n"
                         "28 single-grain records corrected in 7 disc groups, 7 records copied "
                         "unchanged\n");
    EXPECT_EQ(r.err, test::failure_lines("t?ab?.bin", "Bin file Version  5 is not supported",
                                         FailureCode::UnsupportedVersion));

    const std::string report = test::read_text(dir / "c\n=1+2,cmd_UniCorr_statistics.csv");
    // The name's comma would split the cell, so the cell is quoted as CSV quotes one.
    EXPECT_EQ(report.rfind("\"BIN file: " + d + "/c?=1+2,cmd.bin\"\r\n", 0), 0u) << report;
    // Every line ends in CR LF; none starts with what a name brought.
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = report.substr(at, end - at);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_NE(line.rfind("=", 0), 0u) << line;
        at = end + 2;
    }

    const CliRun info = run_in(dir.path(), {"info", hostile});
    EXPECT_NE(info.out.find("File: " + d + "/c?=1+2,cmd.bin\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace kalvenor
