// An input that is no regular file. A named pipe that no program writes to must not
// hold the pass up: it has no version to read, so the pass fails as on a file too
// short to hold one, and writes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/run_error.hpp"
#include "tests/robustness/fault_check.hpp"

namespace kalvenor::robustness {
namespace {

TEST(SpecialFiles, NamedPipeWithoutWriter) {
    test::ScratchFolder dir;
    const fs::path pipe = dir / "pipe.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // In a child with an alarm set, so that a pass that waits fails the test instead of
    // stalling it.
    const std::string ended = in_child([&] {
        ::alarm(30);
        return run_pass(pipe, distinct_matrix());
    });
    EXPECT_EQ(ended, msg::kStreamReadError);
    EXPECT_EQ(dir.names(), std::set<std::string>{"pipe.bin"});
}

}  // namespace
}  // namespace kalvenor::robustness
