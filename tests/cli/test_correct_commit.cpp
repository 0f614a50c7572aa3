// How kalvenor-cli correct puts its files in place: each is flushed to the disc
// before it takes its name and the folder is flushed after, so that a power cut
// leaves it whole or absent; and the hidden temporary files of a killed pass are
// removed by the next pass that writes beside them, while those of a pass still
// running and the call's own inputs are left alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/unique_fd.hpp"
#include "tests/cli/turned_discs.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/matrix_text.hpp"

namespace kalvenor {
namespace {

using test::CliRun;
using test::FilePair;
namespace fs = std::filesystem;

const std::string kPreloadOrder = "ASAN_OPTIONS=verify_asan_link_order=0";

class CorrectCommit : public ::testing::Test {
  protected:
    void SetUp() override {
        test::write_file(dir_ / "m.csv", test::uniform_matrix_file("1.5"));
        test::write_file(dir_ / "a.binx", file_.input());
    }

    CliRun correct(const std::vector<std::string>& env) const {
        return test::run_cli_prepared(
            {"correct", "--stats", "--factors", "--matrix", (dir_ / "m.csv").string(),
             (dir_ / "a.binx").string()},
            dir_.path(), [] {}, env);
    }

    const FilePair file_ = test::turned_discs(BinRecordLayout::Header507, 1.5f);
    test::ScratchFolder dir_;
};

std::string inode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::to_string(st.st_ino) : "none";
}

TEST_F(CorrectCommit, EachFileIsFlushedBeforeItsNameAndTheFolderAfter) {
    const fs::path log = dir_ / "commits.log";
    const CliRun r = correct(
        {kPreloadOrder, "LD_PRELOAD=" RECORD_COMMITS, "KALVENOR_TEST_COMMIT_LOG=" + log.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream text(test::read_text(log));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);

    const std::string folder = inode_of(dir_.path());
    for (const char* name :
         {"a_UniCorr.binx", "a_UniCorr_statistics.csv", "a_UniCorr_factors.csv"}) {
        SCOPED_TRACE(name);
        const std::string file = inode_of(dir_ / name);
        const std::string renamed = "rename " + file + " " + (dir_ / name).string();
        const auto at = std::find(lines.begin(), lines.end(), renamed);
        ASSERT_NE(at, lines.end()) << test::read_text(log);
        const bool flushed_before = std::find(lines.begin(), at, "fdatasync " + file) != at ||
                                    std::find(lines.begin(), at, "fsync " + file) != at;
        EXPECT_TRUE(flushed_before) << test::read_text(log);
        EXPECT_NE(std::find(at, lines.end(), "fsync " + folder), lines.end())
            << test::read_text(log);
    }
    EXPECT_EQ(test::read_file(dir_ / "a_UniCorr.binx"), file_.expected());
}

// The hidden names of this program's temporary files.
std::set<std::string> temporaries(const test::ScratchFolder& dir) {
    std::set<std::string> found;
    for (const std::string& name : dir.names()) {
        if (name.find(".kalvenor-") != std::string::npos) found.insert(name);
    }
    return found;
}

// Opens `path` and takes the lock a live output holds on its temporary file.
UniqueFd hold_like_a_running_pass(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (!fd || ::fcntl(fd.get(), F_OFD_SETLK, &whole) != 0) ADD_FAILURE() << "cannot lock";
    return fd;
}

TEST_F(CorrectCommit, LeftoversOfAKilledPassGoWithTheNextPass) {
    const std::string no_unnamed = "LD_PRELOAD=" NO_UNNAMED_FILES;
    // Killed when it flushes its corrected file: the hidden files of the corrected
    // file and of the factors table, written meanwhile, stay behind.
    const CliRun killed = correct({kPreloadOrder, no_unnamed, "KALVENOR_TEST_KILL_AT_FLUSH=1"});
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    const std::set<std::string> left = temporaries(dir_);
    ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(dir_.names());
    EXPECT_EQ(left.begin()->rfind(".a_UniCorr.binx.kalvenor-", 0), 0u) << *left.begin();
    EXPECT_EQ(left.rbegin()->rfind(".a_UniCorr_factors.csv.kalvenor-", 0), 0u) << *left.rbegin();
    EXPECT_FALSE(fs::exists(dir_ / "a_UniCorr.binx"));

    // Files that only look like ours, and one a running pass holds.
    const std::set<std::string> kept{".notes.tmp", ".b.kalvenor-short.tmp",
                                     ".b.kalvenor-ABCDEFG!.tmp", ".b.kalvenor-ABCDEFGH.tmp~"};
    for (const std::string& name : kept)
        test::write_file(dir_ / name, std::string("someone's"));
    const fs::path held = dir_ / ".b_UniCorr.binx.kalvenor-AbCd1234.tmp";
    {
        const UniqueFd lock = hold_like_a_running_pass(held);
        // The next pass, its report and factors table made while its own corrected
        // file's hidden file is open: only the killed pass's file goes.
        const CliRun next = correct({kPreloadOrder, no_unnamed});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(test::read_file(dir_ / "a_UniCorr.binx"), file_.expected());
        std::set<std::string> expected = kept;
        expected.insert({"m.csv", "a.binx", held.filename().string(), "a_UniCorr.binx",
                         "a_UniCorr_statistics.csv", "a_UniCorr_factors.csv"});
        EXPECT_EQ(dir_.names(), expected);
    }
    // Once nothing holds it, it is a leftover too.
    EXPECT_EQ(correct({kPreloadOrder, no_unnamed}).status, 0);
    EXPECT_FALSE(fs::exists(held));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
}

// Where the file system takes unnamed files, a pass killed in the moment between
// naming its file and the rename leaves a hidden file too: the next pass removes it.
TEST_F(CorrectCommit, WithUnnamedFilesTooTheLeftoverOfAKilledPassGoes) {
    const CliRun killed =
        correct({kPreloadOrder, "LD_PRELOAD=" RECORD_COMMITS, "KALVENOR_TEST_KILL_AT_RENAME=1"});
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    // The corrected file's, named for the rename (the factors table is still unnamed).
    const std::set<std::string> left = temporaries(dir_);
    ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(dir_.names());
    EXPECT_EQ(left.begin()->rfind(".a_UniCorr.binx.kalvenor-", 0), 0u) << *left.begin();
    EXPECT_EQ(fs::file_size(dir_ / *left.begin()), file_.expected().size());

    EXPECT_EQ(correct({}).status, 0);
    EXPECT_EQ(temporaries(dir_), std::set<std::string>{});
    EXPECT_EQ(test::read_file(dir_ / "a_UniCorr.binx"), file_.expected());
}

// Inputs named like leftovers, by chance or by a hostile hand, are inputs all the
// same: no clean-up takes them, on either path a pass takes.
TEST_F(CorrectCommit, InputsNamedLikeLeftoversAreNeverRemoved) {
    const std::string data = ".data.kalvenor-abcdefgh.tmp";
    const std::string matrix = ".m.kalvenor-ABCDEFGH.tmp";
    test::write_file(dir_ / data, file_.input());
    test::write_file(dir_ / matrix, test::uniform_matrix_file("1.5"));
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{}, {kPreloadOrder, "LD_PRELOAD=" NO_UNNAMED_FILES}}) {
        const CliRun r = test::run_cli_prepared(
            {"correct", "--stats", "--factors", "--matrix", (dir_ / matrix).string(),
             (dir_ / "a.binx").string(), (dir_ / data).string()},
            dir_.path(), [] {}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(test::read_file(dir_ / data), file_.input());
        EXPECT_EQ(test::read_text(dir_ / matrix), test::uniform_matrix_file("1.5"));
        EXPECT_EQ(test::read_file(dir_ / ".data.kalvenor-abcdefgh_UniCorr.binx"), file_.expected());
    }
}

}  // namespace
}  // namespace kalvenor
