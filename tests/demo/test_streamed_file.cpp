/*
 * Checks that a streamed file appears under its final name only when committed, and that a failure
 * or a signal before that leaves the folder as it was. The fixture gives each test its own folder,
 * and counting the folder's entries shows whether a temporary file stayed behind. A separate table
 * test covers the parsing of byte sizes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "cli/interrupt_guard.hpp"
#include "demo/byte_size.hpp"
#include "demo/streamed_file.hpp"

namespace kalvenor::demo {
namespace {

namespace fs = std::filesystem;

class StreamedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("kalvenor-streamed-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(ByteSink& sink, const std::string& text) {
        sink.write(text.data(), text.size());
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
};

TEST_F(StreamedFileTest, CommitReplacesTheFileWithEverythingWritten) {
    const fs::path path = dir_ / "out.bin";
    std::ofstream(path) << "old";
    std::string expected;
    {
        StreamedFile out(path, 7);  // a tiny buffer, so writes span several flushes
        for (int i = 0; i < 20; ++i) {
            const std::string piece = "piece " + std::to_string(i) + ";";
            write(out, piece);
            expected += piece;
        }
        EXPECT_EQ(out.written(), expected.size());
        // More bytes than the buffer holds have been written by now, yet the final name must still
        // show the old content until the commit.
        EXPECT_EQ(contents(path), "old");
        out.commit();
    }
    EXPECT_EQ(contents(path), expected);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(StreamedFileTest, WithoutCommitNothingIsLeftAndAnEarlierFileStays) {
    const fs::path path = dir_ / "out.bin";
    std::ofstream(path) << "old";
    try {
        StreamedFile out(path, 4);
        write(out, "new bytes that never land");
        // Unwinding destroys the uncommitted StreamedFile before the handler runs, so the checks
        // below see the folder after its cleanup.
        throw std::runtime_error("the generator failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(StreamedFileTest, AnInterruptRemovesTheTemporaryFile) {
    const fs::path path = dir_ / "out.bin";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            // The guard must outlive the try block: the exception first destroys the StreamedFile,
            // which removes its file, and only then does the guard's end raise the signal that
            // kills the child.
            const cli::InterruptGuard guard;
            try {
                StreamedFile out(path, 4);
                write(out, "half a file");
                std::raise(SIGTERM);
                write(out, "and the rest");
            } catch (const cli::Interrupted&) {
            }
        }
        ::_exit(0);  // not reached: the guard's end raises the signal again
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit with 0 would mean that the signal had been swallowed, so the child must be
    // seen to die from SIGTERM itself.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(entries(), 0u);
}

TEST_F(StreamedFileTest, AMissingFolderIsNamedInTheError) {
    const fs::path path = dir_ / "missing" / "out.bin";
    try {
        StreamedFile out(path);
        FAIL() << "created a file in a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
}

TEST(ByteSize, ReadsNumbersWithBinaryUnits) {
    // The largest size accepted here is 16777215T, (2^24 - 1) x 2^40 = 2^64 - 2^40; one T more
    // needs a 65th bit and yields no value.
    const struct {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"4096", 4096},
        {"3B", 3},
        {"2k", 2048},
        {"256M", 256ull << 20},
        {"1G", 1ull << 30},
        {"1GiB", 1ull << 30},
        {"5gb", 5ull << 30},
        {"16777215T", 16777215ull << 40},
        {"16777216T", std::nullopt},  // 2^64
        {"18446744073709551616", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"1.5G", std::nullopt},
        {"-1", std::nullopt},
        {" 1G", std::nullopt},
        {"1Gi", std::nullopt},
        {"1X", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_byte_size(c.text), c.bytes) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace kalvenor::demo
