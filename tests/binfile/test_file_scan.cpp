// The scan behind `kalvenor-cli info`: every disc group listed, and the refusal a
// correction pass would meet, with and without statistics.

#include <gtest/gtest.h>

#include "binfile/file_scan.hpp"
#include "binfile/pass_messages.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::FilePair;
using test::ScratchFolder;

// Run and set are left to their defaults, which the scan reads back as 1 and 1. Two points give
// the record data, and a single-grain record without data would be copied unchanged, not
// corrected.
RecordSpec at(std::int32_t position, std::int32_t grain, std::int32_t x, std::int32_t y) {
    return RecordSpec{.position = position, .grain = grain, .x = x, .y = y, .point_count = 2};
}

TEST(FileScan, ListsEveryGroupAndTheFirstRefusal) {
    ScratchFolder dir;
    FilePair f(BinRecordLayout::Header447);
    // 1: a square disc. 2: grain 1 and 100 share x (fails with statistics only).
    // 3: grain 91 missing. 4: grain 91 missing and grain 10 twice (accepted).
    const std::uint64_t g1 = f.add(at(1, 1, 100, 500));
    f.add(at(1, 10, 500, 500));
    f.add(at(1, 91, 100, 100));
    f.add(at(1, 100, 500, 100));
    // A whole-disc record inside the first group's span: it counts among the 16 records, yet it
    // neither ends the group nor adds to its reference grains.
    f.add(RecordSpec{.position = 1, .grain = 0, .point_count = 9});
    const std::uint64_t g2 = f.add(at(2, 1, 100, 500));
    f.add(at(2, 10, 500, 500));
    f.add(at(2, 91, 100, 100));
    f.add(at(2, 100, 100, 100));
    const std::uint64_t g3 = f.add(at(3, 1, 100, 500));
    f.add(at(3, 10, 500, 500));
    f.add(at(3, 100, 500, 100));
    // Corners one unit off the other discs' show which coordinates are disc 4's own and which are
    // carried over.
    const std::uint64_t g4 = f.add(at(4, 1, 101, 500));
    f.add(at(4, 10, 500, 500));
    f.add(at(4, 10, 501, 500));
    f.add(at(4, 100, 501, 101));
    test::write_file(dir / "s.binx", f.input());

    const BinFileSummary s = scan_bin_file(dir / "s.binx");
    EXPECT_EQ(s.path, dir / "s.binx");
    EXPECT_EQ(s.version, 7);
    EXPECT_EQ(s.layout, BinRecordLayout::Header447);
    EXPECT_EQ(s.size, f.input().size());
    // 5 + 4 + 3 + 4 records over the four discs, the second grain 10 of disc 4 included.
    EXPECT_EQ(s.records, 16u);
    EXPECT_TRUE(s.walked_to_end);
    ASSERT_EQ(s.groups.size(), 4u);

    const DiscGroupSummary& a = s.groups[0];
    EXPECT_EQ(a.group.offset, g1);
    // A group reaches to the start of the next one, so the whole-disc record after grain 100 still
    // lies within it.
    EXPECT_EQ(a.group.end, g2);
    EXPECT_EQ(a.group.key, (DiscKey{1, 1, 1}));
    ASSERT_TRUE(a.geometry);
    // The corners lie at 100 and 500 on both axes: the spacing is 500 - 100 = 400 and the centre
    // (100 + 500) / 2 = 300.
    EXPECT_EQ(a.geometry->CornerSpacing, 400.0);
    EXPECT_EQ(a.geometry->CentreX, 300);
    EXPECT_EQ(a.problem, "");
    EXPECT_EQ(a.note, "");

    // A problem stops a pass of either kind; a failure that only statistics would meet goes into
    // the note, and the problem stays empty.
    EXPECT_EQ(s.groups[1].problem, "");
    EXPECT_EQ(s.groups[1].note, "with statistics: Floating point division by zero");

    const DiscGroupSummary& c = s.groups[2];
    // Counts stand in the order of grains 1, 10, 91 and 100, so the zero is grain 91. They add up
    // to 3, which refuses the group and leaves it without geometry.
    EXPECT_EQ(c.group.found, (std::array<std::int32_t, 4>{1, 1, 0, 1}));
    EXPECT_FALSE(c.geometry);
    EXPECT_EQ(c.problem, "reference grains counted 3, not 4: grain 91 missing");

    const DiscGroupSummary& d = s.groups[3];
    EXPECT_EQ(d.group.offset, g4);
    EXPECT_EQ(d.group.end, f.input().size());
    ASSERT_TRUE(d.geometry);
    // The test is on the total, not on each grain: 1 + 2 + 0 + 1 makes 4, so the doubled grain 10
    // makes up for the missing grain 91.
    EXPECT_EQ(d.problem, "");
    EXPECT_EQ(d.note,
              "grain 10 2 times, grain 91 missing: a missing grain takes the coordinates of an "
              "earlier disc");
    EXPECT_EQ(d.group.reference[2], (GrainXY{100, 100}));  // grain 91 of disc 2

    // The two refusals are found independently. Without statistics disc 2 passes and disc 3 is the
    // first to fail; with them the pass already stops at disc 2.
    ASSERT_TRUE(s.refusal);
    EXPECT_EQ(s.refusal->offset, g3);
    EXPECT_EQ(s.refusal->message, msg::kIncompleteDiscGroup);
    ASSERT_TRUE(s.refusal_with_statistics);
    EXPECT_EQ(s.refusal_with_statistics->offset, g2);
    EXPECT_EQ(s.refusal_with_statistics->message, "Floating point division by zero");
}

// A version 3 record longer than 65,535 bytes states its length wrapped round to
// 16 bits or capped at 65,535; the grains after it are found all the same.
TEST(FileScan, FindsTheCornersPastRecordsTooLongForSixteenBits) {
    ScratchFolder dir;
    FilePair f(BinRecordLayout::Header272, 3);
    RecordSpec wrapped = at(1, 1, 100, 500);
    wrapped.point_count = 20000;  // 80,272 bytes, stated as 14,736
    f.add(wrapped);
    RecordSpec capped = at(1, 10, 500, 500);
    capped.point_count = 30000;
    // The true length is 272 + 4 * 30,000 = 120,272 bytes. A walk that trusted the stated 65,535
    // would look for the next header inside this record's data.
    capped.record_length = 65535;
    f.add(capped);
    f.add(at(1, 91, 100, 100));
    f.add(at(1, 100, 500, 100));
    test::write_file(dir / "long.bin", f.input());

    const BinFileSummary s = scan_bin_file(dir / "long.bin");
    // The message is streamed only when the expectation fails, and then the refusal holds a value
    // to read.
    EXPECT_FALSE(s.refusal) << s.refusal->message;
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(s.groups[0].group.found, (std::array<std::int32_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(s.groups[0].group.end, f.input().size());
    EXPECT_EQ(s.counts.corrected, 4u);
}

TEST(FileScan, RefusalsThatEndTheScan) {
    struct Case {
        std::string name;
        std::function<void(FilePair&)> build;
        bool walked_to_end;
        std::optional<std::uint64_t> offset;
        std::string message;
    };
    const std::vector<Case> cases{
        {"single grain before any group",
         [](FilePair& f) {
             f.add(RecordSpec{.grain = 0});
             // No disc group came before, so there is no geometry to place this grain with. The
             // refusal names byte 507, as the record ahead of it is a bare header.
             f.add(at(1, 5, 0, 0));
         },
         true, 507, "Floating point division by zero"},
        {"region-of-interest record",
         [](FilePair& f) {
             f.add(RecordSpec{.grain = 0});
             // The stated length agrees with the bytes present, 507 + 504 = 1011, but one point
             // calls for 507 + 4 = 511. The point count decides, and the walk ends here.
             f.add(RecordSpec{
                 .grain = 0, .point_count = 1, .record_length = 1011, .data_bytes = 504});
         },
         false, 507,
         "Invalid record at byte 507: RecordLength 1011 does not match PointCount 1 (expected "
         "511)"},
        {"cut short",
         [](FilePair& f) { f.add(RecordSpec{.grain = 0, .point_count = 3, .data_bytes = 4}); },
         false, 0, "Stream read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        FilePair f(BinRecordLayout::Header507);
        c.build(f);
        test::write_file(dir / "r.binx", f.input());
        const BinFileSummary s = scan_bin_file(dir / "r.binx");
        EXPECT_EQ(s.walked_to_end, c.walked_to_end);
        // A failed assertion leaves the whole test, so later cases and the version 9 check would
        // not run.
        ASSERT_TRUE(s.refusal);
        // The offset is where the refused record starts, not where reading failed: the cut record
        // claims 3 points, 12 bytes, has 4, and is reported at byte 0.
        EXPECT_EQ(s.refusal->offset, c.offset);
        EXPECT_EQ(s.refusal->message, c.message);
    }

    ScratchFolder dir;
    // Four bytes are enough, since the version is read first and no layout follows from 9. The
    // refusal then concerns the file as a whole and carries no offset.
    test::write_file(dir / "v9.bin", test::Bytes{9, 0, 0, 0});
    const BinFileSummary v9 = scan_bin_file(dir / "v9.bin");
    EXPECT_FALSE(v9.layout);
    ASSERT_TRUE(v9.refusal);
    EXPECT_FALSE(v9.refusal->offset);
    EXPECT_EQ(v9.refusal->message, "Bin file Version  9 is not supported");
}

}  // namespace
}  // namespace kalvenor
