/*
 * Pins the exact wording of error messages and the location data a RunError carries. The message
 * builders shown here end without a full stop; with_closing_full_stop adds one, judging by the
 * last character, so the two steps are tested apart.
 */
#include <gtest/gtest.h>

#include "runtime/run_error.hpp"

namespace kalvenor {
namespace {

TEST(RunErrorMessages, BuildersGiveTheExactTexts) {
    EXPECT_EQ(msg::list_index_out_of_bounds(100), "List index out of bounds (100)");
    EXPECT_EQ(msg::not_a_valid_float(" 1.5x "), "' 1.5x ' is not a valid floating point value");
    EXPECT_EQ(msg::not_a_valid_float(""), "'' is not a valid floating point value");
    EXPECT_EQ(msg::cannot_open_file("/tmp/a b.csv", "No such file or directory"),
              "Cannot open file \"/tmp/a b.csv\". No such file or directory");
    EXPECT_EQ(msg::cannot_create_file("/ro/x_UniCorr.binx", "Permission denied"),
              "Cannot create file \"/ro/x_UniCorr.binx\". Permission denied");
}

// The last character's code decides: the full stop is 0x2E, so "7" (0x37) and letters gain one,
// while ")" (0x29) and the full stop itself do not. Empty text stays empty.
TEST(RunErrorMessages, FullStopOnlyAfterCharactersAboveTheFullStop) {
    EXPECT_EQ(with_closing_full_stop("Range check error"), "Range check error.");
    EXPECT_EQ(with_closing_full_stop("List index out of bounds (6)"),
              "List index out of bounds (6)");
    EXPECT_EQ(with_closing_full_stop("ends with a full stop."), "ends with a full stop.");
    EXPECT_EQ(with_closing_full_stop("ends in a digit 7"), "ends in a digit 7.");
    EXPECT_EQ(with_closing_full_stop("'x' is not a valid floating point value"),
              "'x' is not a valid floating point value.");
    EXPECT_EQ(with_closing_full_stop("quote'"), "quote'");  // ' is below the full stop
    EXPECT_EQ(with_closing_full_stop(""), "");
}

TEST(RunErrorLocation, CarriesCodeLineAndOffset) {
    RunError e(FailureCode::ReadError, "Stream read error");
    e.at_offset(5070);
    EXPECT_STREQ(e.what(), "Stream read error");
    EXPECT_EQ(e.code, FailureCode::ReadError);
    EXPECT_EQ(e.offset, 5070u);
    // Setting an offset leaves the line unset, so code that reads the line must test for it first.
    EXPECT_FALSE(e.line.has_value());
}

}  // namespace
}  // namespace kalvenor
