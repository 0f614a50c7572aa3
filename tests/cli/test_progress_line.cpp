// The progress bar's line fits any terminal: never as wide as the terminal (so it
// cannot wrap), always with its percentage where there is room for one.

#include <gtest/gtest.h>

#include <string>

#include "cli/progress_bar.hpp"

namespace kalvenor::cli {
namespace {

TEST(ProgressLine, NeverWrapsWhateverTheWidth) {
    const std::string names[] = {"a.bin", "/data/lab/2026/sample-0042/run1.bin",
                                 std::string(300, 'x') + ".binx"};
    for (const std::string& name : names) {
        for (int columns = 1; columns <= 200; ++columns) {
            for (const int percent : {0, 7, 45, 100}) {
                const std::string line = progress_line(name, percent, columns);
                ASSERT_LE(static_cast<int>(line.size()), columns - 1)
                    << name << " at " << columns << ": " << line;
                if (columns >= 6) {
                    EXPECT_NE(line.find(std::to_string(percent) + "%"), std::string::npos)
                        << columns << ": " << line;
                }
            }
        }
    }
}

TEST(ProgressLine, WideTerminalsShowTheWholeNameAndBar) {
    EXPECT_EQ(progress_line("run1.bin", 50, 80), "run1.bin [###############...............]  50%");
    // A long name loses its start, not its end.
    const std::string line =
        progress_line("/a/very/long/folder/name/for/the/data/run1.bin", 100, 50);
    EXPECT_EQ(line.size(), 49u);
    EXPECT_EQ(line.rfind("...", 0), 0u) << line;
    EXPECT_NE(line.find("run1.bin ["), std::string::npos) << line;
}

}  // namespace
}  // namespace kalvenor::cli
