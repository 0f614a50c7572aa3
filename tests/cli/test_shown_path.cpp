#include <gtest/gtest.h>

#include <string_view>

#include "cli/shown_path.hpp"

namespace kalvenor::cli {
namespace {

TEST(ShownPath, TidiedAsTextOnly) {
    struct Case {
        std::string_view given;
        std::string_view shown;
    };
    constexpr Case kCases[] = {
        {"big/../lab/x.bin", "lab/x.bin"},
        {"./a//b/./c.bin", "a/b/c.bin"},
        {"/data/big/../../lab/x.bin", "/lab/x.bin"},
        {"/../x.bin", "/x.bin"},               // nothing above the root
        {"../../up/x.bin", "../../up/x.bin"},  // a relative path may climb
        {"a/../../x.bin", "../x.bin"},
        {"a/..", "."},
        {"lab/", "lab"},
        {"x.bin", "x.bin"},
        {"...bin", "...bin"},  // a name of dots is a name
        {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(shown_path(c.given), c.shown) << c.given;
}

}  // namespace
}  // namespace kalvenor::cli
