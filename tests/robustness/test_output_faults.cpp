// An output the system will not take: a folder the user may not write to, and a
// file-size limit that makes a write fail part way. Each pass runs in a child
// process, as an ordinary user (root may write anywhere) or under the limit, and
// reports how the pass ended.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "runtime/run_error.hpp"
#include "tests/robustness/fault_check.hpp"

namespace kalvenor::robustness {
namespace {

TEST(OutputFaults, FolderTheUserMayNotWrite) {
    const test::FilePair file = disc_file(BinRecordLayout::Header507, 2, 5);
    PassScene scene(BinRecordLayout::Header507, file.input());
    ASSERT_EQ(::chmod(scene.folder().c_str(), 0555), 0);  // readable by all, writable by none
    const std::string ended =
        test::as_ordinary_user([&] { return scene.run(CorrectionOptions{.statistics = true}); });
    EXPECT_EQ(ended, "Cannot create file \"" + scene.output().string() + "\". Permission denied");
    scene.expect_untouched();
}

// The system takes the bytes up to the limit and refuses the rest (EFBIG; the signal
// it would also send is ignored).
TEST(OutputFaults, WriteRefusedPartWay) {
    // Several chunks of output: long data blocks between the disc groups. The larger
    // file spans several of the pass's output buffers, so that some are still queued
    // for writing when a write is refused.
    for (const std::int32_t points : {100'000, 800'000}) {
        SCOPED_TRACE(points);
        const test::FilePair file = disc_file(BinRecordLayout::Header447, 3, points);
        const std::uint64_t size = file.input().size();
        const std::string write_error(msg::kStreamWriteError);
        const struct {
            const char* name;
            std::uint64_t limit;
            std::string expected;
        } cases[] = {
            {"no byte", 0, write_error},
            {"one byte", 1, write_error},
            {"within a long data block", size / 2 + 1, write_error},
            {"all but the last byte", size - 1, write_error},
            {"exactly the file", size, std::string(kCorrected)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            PassScene scene(BinRecordLayout::Header447, file.input());
            const std::string ended = in_child([&] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.limit, c.limit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return std::string("cannot set the limit");
                return scene.run(CorrectionOptions{.statistics = true});
            });
            EXPECT_EQ(ended, c.expected);
            if (c.expected == kCorrected) {
                scene.expect_corrected(file.expected());
            } else {
                scene.expect_untouched();
            }
        }
    }
}

}  // namespace
}  // namespace kalvenor::robustness
