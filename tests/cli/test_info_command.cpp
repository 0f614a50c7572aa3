// Runs kalvenor-cli info as a user would: the groups it lists, the refusal it
// foresees, and its exit status.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/cli/turned_discs.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/failure_lines.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::CliRun;
using test::FilePair;
using test::turned_discs;

// Writes record files, runs the info command on them and checks its report, standard error and
// exit status. Three cases are covered in turn: a file whose second disc would be refused, one
// that would be corrected, and one that does not exist. The first report is compared whole, so its
// byte offsets and counts depend on the order and size of the records added.
TEST(InfoCommand, ShowsGroupsAndWhyAFileIsRefused) {
    test::ScratchFolder dir;
    const auto path = [&](const std::string& name) { return (dir / name).string(); };
    const auto run = [&](const std::string& args) { return test::run_cli(args, dir.path()); };
    // The second argument is the version the report must print.
    FilePair f(BinRecordLayout::Header272, 3);
    // Each record with two points takes 280 bytes, a 272-byte header and 8 bytes of data. The
    // first disc group thus starts at byte 280, after this record.
    f.add(RecordSpec{.grain = 0, .point_count = 2});
    for (const auto& [grain, x, y] : {std::tuple{1, 100, 500}, std::tuple{10, 500, 500},
                                      std::tuple{91, 100, 100}, std::tuple{100, 500, 100}}) {
        f.add(RecordSpec{
            .run = 4, .set = 5, .position = 6, .grain = grain, .x = x, .y = y, .point_count = 2});
    }
    // Only one of the four reference grains is present, so this group must be refused. Five
    // records of 280 bytes come before it, which gives byte 1400.
    f.add(RecordSpec{.run = 4, .set = 5, .position = 7, .grain = 1, .point_count = 1});
    test::write_file(path("i.bin"), f.input());
    const CliRun r = run("info '" + path("i.bin") + "'");
    // A refusal that info foresees gives status 1, yet it is part of the report and so goes to
    // standard output.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "File: " + path("i.bin") + "\n" + "Size: " + std::to_string(f.input().size()) +
                         " bytes\n" +
                         "Version: 3 (272-byte headers)\n"
                         "Records: 6\n"
                         "Disc groups: 2\n"
                         "  byte 280: run 4, set 5, position 6; grains 1/10/91/100 found 1/1/1/1; "
                         "centre (300, 300), corner spacing 400.000; corrects 4 single-grain "
                         "records\n"
                         "  byte 1400: run 4, set 5, position 7; grains 1/10/91/100 found 1/0/0/0; "
                         "refused: reference grains counted 1, not 4: grain 10 missing, grain 91 "
                         "missing, grain 100 missing\n"
                         "Correction: would be refused at byte 1400: Dose field corrected "
                         "bin-file can only be generated if grain 1-100 are all measured\n");

    test::write_file(path("ok.bin"), turned_discs(BinRecordLayout::Header507, 1).input());
    const CliRun ok = run("info '" + path("ok.bin") + "'");
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.find("Disc groups: 7\n"), std::string::npos) << ok.out;
    // Seven discs with four corrected grains each make 28, and the seven copied records are the
    // rest.
    EXPECT_NE(ok.out.find("Would correct: 28 single-grain records corrected in 7 disc groups, 7 "
                          "records copied unchanged\nCorrection: would be corrected\n"),
              std::string::npos)
        << ok.out;

    // Here info itself fails, so the message goes to standard error, followed by the hint for its
    // kind.
    const CliRun gone = run("info '" + path("gone.bin") + "'");
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, test::failure_lines(path("gone.bin"),
                                            "Cannot open file \"" + path("gone.bin") +
                                                "\". No such file or directory",
                                            FailureCode::CannotOpen));
}

}  // namespace
}  // namespace kalvenor
