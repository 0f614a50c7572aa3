/*
 * Feeds short doses tables to parse_doses_table and checks the rows it keeps, the rows it leaves
 * out and the errors it throws. Unusable doses are counted by reason and parsing goes on, while
 * malformed text or a faulty header raises a RunError that carries a line number. The last test
 * passes parsed rows on to join_grains, which matches them with the records of a measured data
 * file.
 */
#include <gtest/gtest.h>

#include <string>

#include "calibration/calibration_grains.hpp"
#include "calibration/doses_table.hpp"
#include "calibration_fixture.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::calibration {
namespace {

// The same three grains, written as different analyses write them.
TEST(DosesTable, ColumnSpellingsSeparatorsAndQuotes) {
    // The second table adds a column of row numbers and ends lines with CR LF. The third starts
    // with a UTF-8 byte order mark, has a blank line and uses semicolons, so 12,5 is one number.
    // The fourth puts the columns in another order, so they must be found by name.
    const char* tables[] = {
        "POSITION,GRAIN,DE,DE.ERROR\n1,5,12.5,0.5\n1,6,13,0.25\n2,7,1e1,1\n",
        ("\"\",\"pos\",\"Grain\",\"De\",\"De_Err\"\r\n\"1\",1,5,12.5,0.5\r\n\"2\",1,6,13,0.25\r\n"
         "\"3\",2,7,10,1\r\n"),
        "\xEF\xBB\xBFPos;Grain;DE;DE_ERROR\n1;5;12,5;0,5\n\n1;6;13;0,25\n2;7;10;1\n",
        "GRAIN,DE.ERR,POSITION,DE\n5,0.5,1,12.5\n6,0.25,1,13\n7,1,2,10.0\n",
    };
    for (const char* text : tables) {
        const DosesTable t = parse_doses_table(text);
        // The checks below index the rows, so a wrong count has to end the test here.
        ASSERT_EQ(t.rows.size(), 3u) << text;
        EXPECT_TRUE(t.has_errors);
        EXPECT_EQ(t.rows[0].position, 1);
        EXPECT_EQ(t.rows[0].grain, 5);
        // Exact comparison works because 12.5, 0.5 and 0.25 have exact binary forms.
        EXPECT_EQ(t.rows[0].de, 12.5);
        EXPECT_EQ(t.rows[0].de_error, 0.5);
        EXPECT_EQ(t.rows[2].position, 2);
        EXPECT_EQ(t.rows[2].de, 10.0);
        EXPECT_EQ(t.rows[1].de_error, 0.25);
    }
}

TEST(DosesTable, RowsLeftOutAreCountedByReason) {
    const DosesTable t = parse_doses_table(
        "POSITION,GRAIN,DE,DE.ERROR,RUN,SET\n"
        "1,0,10,1,1,1\n"    // whole disc
        "1,101,10,1,1,1\n"  // no such grain
        "1,2,NA,NA,1,1\n"   // no dose
        "1,3,-4,1,1,1\n"    // not positive
        "1,4,0,1,1,1\n"
        "1,5,10,NA,1,1\n"  // no error
        "1,6,10,1,2,3\n");
    ASSERT_EQ(t.rows.size(), 1u);
    // Rows left out still count as read: 1 kept and 2 + 3 + 1 left out make 7.
    EXPECT_EQ(t.rows_read, 7u);
    EXPECT_EQ(t.rows[0].run, 2);
    EXPECT_EQ(t.rows[0].set, 3);
    EXPECT_EQ(t.left_out[static_cast<std::size_t>(LeftOut::GrainOutOfRange)], 2u);
    // The doses NA, -4 and 0. The NA row lacks an error too but is counted only here, so a row has
    // one reason and the dose is judged before the error.
    EXPECT_EQ(t.left_out[static_cast<std::size_t>(LeftOut::NoPositiveDose)], 3u);
    EXPECT_EQ(t.left_out[static_cast<std::size_t>(LeftOut::NoPositiveError)], 1u);
}

TEST(DosesTable, ErrorsNameLineAndColumn) {
    struct Case {
        const char* text;
        std::int64_t line;
        const char* message;
    };
    const Case cases[] = {
        {"POSITION,GRAIN,DE\n1,2,3\n1,3,abc\n", 3, "column 3 (DE): 'abc' is not a number"},
        {"POSITION,GRAIN,DE\n1,2.5,3\n", 2, "column 2 (GRAIN): '2.5' is not a whole number"},
        {"POSITION,GRAIN,DE\n1,2\n", 2, "the row has 2 fields; the header has 3"},
        {"POS,GRAIN,SEED\n1,2,3\n", 1, "The doses table has no column DE"},
        {"\n\nGRAIN,DE\n1,2\n", 3, "The doses table has no column POSITION or POS"},
        {"POS,POSITION,GRAIN,DE\n1,1,2,3\n", 1, "columns 1 and 2 both name POSITION or POS"},
    };
    for (const Case& c : cases) {
        try {
            parse_doses_table(c.text);
            // Reached only when nothing was thrown. It records the failure and lets the other
            // cases run.
            ADD_FAILURE() << c.text;
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.line, c.line) << c.text;
        }
    }
    EXPECT_THROW(parse_doses_table(""), RunError);
    // A header with no rows below it is an error, not an empty table.
    EXPECT_THROW(parse_doses_table("POS,GRAIN,DE\n"), RunError);
}

// Grains the data file lacks are counted; a table naming runs picks that run's records.
TEST(DosesTable, JoinedWithTheDataFile) {
    const test::Measurement m = test::measure({.scatter = 0, .discs = 2});
    const MemorySource source(m.binfile);
    const std::vector<GrainRecord> records = read_grain_records(source);
    // Of the four rows, disc 3 is missing because only two discs were measured, and the last row
    // asks for run 2, which the records lack. That leaves two grains and two counted as not in the
    // data file.
    const JoinedGrains joined = join_grains(
        parse_doses_table("POS,GRAIN,DE,RUN\n1,1,10,1\n2,100,10,1\n3,1,10,1\n1,1,10,2\n"), records);
    ASSERT_EQ(joined.grains.size(), 2u);
    EXPECT_EQ(joined.left_out[static_cast<std::size_t>(LeftOut::NotInDataFile)], 2u);
    // Grain 100 lies at the grid's far corner: small row, large column.
    EXPECT_LT(joined.grains[1].place.row, 35.0);
    // The joined grains keep the table's order, so index 1 is grain 100 of disc 2.
    EXPECT_GT(joined.grains[1].place.column, 85.0);
}

}  // namespace
}  // namespace kalvenor::calibration
