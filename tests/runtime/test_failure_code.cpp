/*
 * Checks how a failure code turns into what a caller sees: a name that can be looked up in both
 * directions, a hint, and a report. Expected hints are built from the library's own table text, so
 * rewording a table entry does not break these tests, while changing how the parts are joined
 * does.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/failure_code.hpp"
#include "runtime/failure_hints.hpp"
#include "runtime/failure_report.hpp"

namespace kalvenor {
namespace {

// Names are what R classes and JavaScript results carry: one per code, each
// snake_case, and each leading back to its code.
TEST(FailureCodes, EveryCodeHasOneSnakeCaseNameThatLeadsBack) {
    std::set<std::string_view> seen;
    for (const FailureName& entry : failure_names()) {
        EXPECT_EQ(failure_code_name(entry.code), entry.name);
        EXPECT_EQ(failure_code_named(entry.name), entry.code) << entry.name;
        EXPECT_TRUE(seen.insert(entry.name).second) << entry.name << " twice";
        // An empty name would pass the character loop below without a single check.
        ASSERT_FALSE(entry.name.empty());
        for (const char c : entry.name)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << entry.name;
    }
    EXPECT_EQ(failure_code_named("Read_Error"), std::nullopt);
    EXPECT_EQ(failure_code_named(""), std::nullopt);
}

TEST(FailureHints, OwnWordsOpenTheHintAndTheTablesFollow) {
    const std::string_view table = failure_code_hint(FailureCode::RecordCutShort);
    // With an empty table hint the first case below would compare two empty strings and prove
    // nothing.
    ASSERT_FALSE(table.empty());
    struct Case {
        FailureCode code;
        std::string_view own;
        std::string hint;
    };
    // Own words get a capital first letter and a closing full stop, then the table's hint after a
    // space. Interrupted has no table hint, so its cases show own words alone, or nothing without
    // them.
    const Case cases[] = {
        {FailureCode::RecordCutShort, "", std::string(table)},
        {FailureCode::RecordCutShort, "the record needs 9 bytes",
         "The record needs 9 bytes. " + std::string(table)},
        {FailureCode::Interrupted, "", ""},
        {FailureCode::Interrupted, "line 3, column 4 is empty", "Line 3, column 4 is empty."},
        // A first character that is no lower-case letter stays as it is.
        {FailureCode::Interrupted, "\xC3\xA4 9", "\xC3\xA4 9."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure_hint(c.code, c.own), c.hint) << c.own;
}

TEST(FailureReports, KeepTheExactTextAndPutThePlaceInFront) {
    RunError error(FailureCode::RecordCutShort, "Stream read error");
    // Both calls must change error itself, since the report is built from it afterwards.
    error.at_offset(2544).with_hint("the record needs more");
    const FailureReport report = failure_report(error);
    EXPECT_EQ(report.code, FailureCode::RecordCutShort);
    EXPECT_EQ(report.text, "Stream read error");
    EXPECT_EQ(report.located, "byte 2544: Stream read error");
    EXPECT_EQ(report.hint, failure_hint(FailureCode::RecordCutShort, "the record needs more"));
    EXPECT_EQ(report.offset, 2544u);

    // A report made from a code and text alone has no place to put in front, so located equals the
    // text.
    const FailureReport plain = failure_report(FailureCode::WriteError, "Stream write error");
    EXPECT_EQ(plain.located, "Stream write error");
    EXPECT_EQ(plain.hint, failure_code_hint(FailureCode::WriteError));
    EXPECT_FALSE(plain.offset || plain.line);
}

}  // namespace
}  // namespace kalvenor
