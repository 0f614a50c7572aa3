// Region-of-interest records of camera-based readers in version 8 files: copied
// byte for byte wherever they stand, belonging to no disc group; and the files the
// walk cannot follow (wrong lengths, joined versions, records cut short) refused
// with words that say why.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "binfile/correction_pass.hpp"
#include "binfile/pass_messages.hpp"
#include "runtime/run_error.hpp"
#include "tests/support/distinct_matrix.hpp"
#include "tests/support/file_pair.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using demo::RegionSpec;
using test::Bytes;
using test::distinct_matrix;
using test::FilePair;
using test::times_cell;

constexpr BinRecordLayout k507 = BinRecordLayout::Header507;

// After correct_in_memory either `outcome` or `error` is set, not both. `output` holds whatever
// reached the sink, also when the pass was refused part way.
struct Ran {
    std::optional<CorrectionOutcome> outcome;
    Bytes output;
    std::optional<RunError> error;
};

Ran correct_in_memory(const Bytes& input) {
    Ran ran;
    MemorySink sink;
    const MemorySource source(input);
    // Only a RunError counts as a refusal; another exception type leaves this function and fails
    // the test.
    try {
        ran.outcome = correct_records(
            source, [&](BinRecordLayout) { return PassOutputs{.corrected = &sink}; },
            distinct_matrix(), CorrectionOptions{}, "f.binx");
    } catch (const RunError& e) {
        ran.error = e;
    }
    ran.output = sink.bytes;
    return ran;
}

// Three points give the record data to correct; a grain without points would be copied unchanged
// and prove nothing about its dose.
RecordSpec grain(DiscKey key, std::int32_t g, std::int32_t x, std::int32_t y, float dose) {
    return RecordSpec{.run = key.run,
                      .set = key.set,
                      .position = key.position,
                      .grain = g,
                      .x = x,
                      .y = y,
                      .dose = dose,
                      .point_count = 3};
}

// A region-of-interest record whose bytes after the first 15 read, in the 507-byte
// layout, as the record `looks_like` (a grain of some disc, with coordinates and
// dose): a walk that took it for a measurement would correct it or count it as a
// reference grain.
Bytes region_looking_like(const RecordSpec& looks_like, std::int32_t regions,
                          std::optional<std::int32_t> record_length = std::nullopt) {
    Bytes b = demo::build_record(k507, looks_like);
    // Drops the 12 data bytes of the three points, leaving the bare header.
    b.resize(507);
    const Bytes head = demo::build_region_record(
        RegionSpec{.regions = regions, .record_length = record_length, .data_bytes = 0});
    // Bytes 0 to 14 end just before Run in this layout. Disc key, grain, coordinates and dose
    // after them stay those of `looks_like`, while version, length and count come from the region
    // record.
    std::copy(head.begin(), head.begin() + 15, b.begin());
    // Each region takes 504 data bytes. The changing pattern makes a shifted or shortened copy
    // differ from the input.
    for (std::int32_t i = 0; i < 504 * regions; ++i)
        b.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    return b;
}

// Two single-grain discs, each with its corner grains and one more grain, and
// region-of-interest records wherever `regions` puts them (before record i of the
// ten, or at the end for i = 10). Kept beside the same file without them.
struct CameraFile {
    FilePair with{k507};
    FilePair without{k507};
    std::vector<std::pair<std::size_t, std::size_t>> region_spans;  // offset, length in `with`
};

CameraFile camera_file(const std::vector<std::pair<int, Bytes>>& regions) {
    const CorrectionMatrix& m = distinct_matrix();
    const DiscKey a{1, 1, 1}, b{1, 1, 2};
    // Each expected dose names the matrix cell as row, then column. The corners fix the scale: x
    // from 100 to 500 spans columns 27 to 91, and y from 500 down to 100 spans rows 27 to 91, so
    // 400 units make 64 cells. Grain 20 at y 450 lies 50 units below the top: 27 + 50 x 64 / 400 =
    // row 35. The second disc is shifted by 1000 in x, so its cells come out right only with its
    // own corners.
    const std::vector<std::pair<RecordSpec, float>> records = {
        {grain(a, 1, 100, 500, 10.0f), times_cell(10.0f, m, 27, 27)},
        {grain(a, 10, 500, 500, 2.5f), times_cell(2.5f, m, 27, 91)},
        {grain(a, 91, 100, 100, 3.0f), times_cell(3.0f, m, 91, 27)},
        {grain(a, 100, 500, 100, 7.0f), times_cell(7.0f, m, 91, 91)},
        {grain(a, 55, 300, 300, 1.0f), times_cell(1.0f, m, 59, 59)},
        {grain(b, 1, 1100, 500, 10.0f), times_cell(10.0f, m, 27, 27)},
        {grain(b, 10, 1500, 500, 2.5f), times_cell(2.5f, m, 27, 91)},
        {grain(b, 91, 1100, 100, 3.0f), times_cell(3.0f, m, 91, 27)},
        {grain(b, 100, 1500, 100, 7.0f), times_cell(7.0f, m, 91, 91)},
        {grain(b, 20, 1500, 450, 4.0f), times_cell(4.0f, m, 35, 91)},
    };
    CameraFile f;
    const auto add_regions = [&](int before) {
        // The whole list is scanned for each place, so several regions at one place go in as
        // listed, and the spans come out in ascending order of offset even if the list is not
        // sorted.
        for (const auto& [at, bytes] : regions) {
            if (at != before) continue;
            // The span must be noted before the bytes are added, while the input's size is still
            // the offset where the region will start.
            f.region_spans.emplace_back(f.with.input().size(), bytes.size());
            f.with.add_bytes(bytes);
        }
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        add_regions(static_cast<int>(i));
        f.with.add(records[i].first, records[i].second);
        f.without.add(records[i].first, records[i].second);
    }
    // Place 10 lies after the last record, which the loop does not reach.
    add_regions(static_cast<int>(records.size()));
    return f;
}

// The corrected file without the bytes of its region-of-interest records, each of
// which must equal the input's.
Bytes without_regions(const CameraFile& f, const Bytes& corrected) {
    Bytes rest;
    std::size_t at = 0;
    // Relies on the spans being in ascending order: `at` marks the end of the last region, and the
    // bytes from there to the next one are kept. Offsets taken from the input also hold in the
    // corrected copy, because correction changes no record's length.
    for (const auto& [offset, length] : f.region_spans) {
        EXPECT_TRUE(std::equal(corrected.begin() + offset, corrected.begin() + offset + length,
                               f.with.input().begin() + offset))
            << "region-of-interest record at byte " << offset << " changed";
        rest.insert(rest.end(), corrected.begin() + at, corrected.begin() + offset);
        at = offset + length;
    }
    rest.insert(rest.end(), corrected.begin() + at, corrected.end());
    return rest;
}

TEST(RegionRecords, CopiedWholeWhereverTheyStandAndDosesAsWithoutThem) {
    const DiscKey a{1, 1, 1}, b{1, 1, 2};
    const Bytes plain = demo::build_region_record(RegionSpec{.regions = 2, .seed = 5});
    // A stated length of 0 is accepted for a region record; its extent then follows from the
    // count, here 507 + 3 x 504 = 2019 bytes.
    const Bytes zero_length =
        demo::build_region_record(RegionSpec{.regions = 3, .record_length = 0, .seed = 9});
    // Read as measurements, these would open a disc group, stand in for a corner
    // grain with other coordinates, or be corrected themselves.
    const Bytes like_grain_1 = region_looking_like(grain(b, 1, 9000, 9000, 5.0f), 1);
    const Bytes like_grain_91 = region_looking_like(grain(a, 91, 4000, -4000, 5.0f), 2, 0);
    const Bytes like_other_disc = region_looking_like(grain({9, 9, 9}, 0, 0, 0, 5.0f), 1);
    const Bytes like_grain_33 = region_looking_like(grain(a, 33, 300, 300, 5.0f), 1);
    struct Case {
        const char* name;
        std::vector<std::pair<int, Bytes>> regions;
    };
    // Records 0 to 4 are the first disc and 5 to 9 the second, so place 5 falls between the groups
    // and 10 at the end.
    const Case cases[] = {
        {"before the first disc", {{0, plain}, {0, zero_length}}},
        {"between the discs", {{5, plain}, {5, like_grain_1}}},
        {"after the last disc", {{10, zero_length}, {10, like_grain_33}}},
        {"inside a disc group", {{1, like_other_disc}, {3, like_grain_91}, {4, zero_length}}},
        {"in the second group", {{6, like_grain_91}, {9, like_grain_1}}},
        {"everywhere",
         {{0, like_grain_1}, {2, plain}, {5, zero_length}, {8, like_other_disc}, {10, plain}}},
    };
    const Ran without = correct_in_memory(camera_file({}).without.input());
    // The message is built only when the assertion fails, and then `error` is the member that is
    // set.
    ASSERT_TRUE(without.outcome) << without.error->what();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraFile f = camera_file(c.regions);
        const Ran ran = correct_in_memory(f.with.input());
        ASSERT_TRUE(ran.outcome) << ran.error->what();
        ASSERT_EQ(ran.outcome->kind, CorrectionOutcome::Kind::Corrected);
        // Two independent checks: against doses worked out from known cells, and against the
        // pass's own output for the same discs without regions.
        EXPECT_EQ(ran.output, f.with.expected());
        EXPECT_EQ(without_regions(f, ran.output), without.output);
        const PassCounts& counts = ran.outcome->counts;
        EXPECT_EQ(counts.corrected, 10u);
        EXPECT_EQ(counts.groups, 2u);
        EXPECT_EQ(counts.regions, c.regions.size());
        // A region counts both as a region and as unchanged. All ten measurements are corrected,
        // so nothing else adds to `unchanged`.
        EXPECT_EQ(counts.unchanged, c.regions.size());
        // Both discs have their four corner grains, and a region inside a group must not make the
        // pass look for geometry elsewhere.
        EXPECT_TRUE(ran.outcome->borrowed_geometry.empty());
    }
}

// Only the first 15 bytes of the 507-byte layout tell a region-of-interest record;
// every record that is not one is walked as it always was.
TEST(RegionRecords, MeasurementRecordsWithType128AreCorrectedAsBefore) {
    const CorrectionMatrix& m = distinct_matrix();
    // The same records twice, once with type 128 and once with type 0. The type alone does not
    // make a region: three points state 507 + 3 x 4 = 519 bytes, whereas three regions would take
    // 2019.
    FilePair typed(k507), untyped(k507);
    const DiscKey a{2, 1, 3};
    for (const auto& [g, x, y, row, col] :
         {std::tuple{1, 100, 500, 27, 27}, std::tuple{10, 500, 500, 27, 91},
          std::tuple{91, 100, 100, 91, 27}, std::tuple{100, 500, 100, 91, 91}}) {
        RecordSpec r = grain(a, g, x, y, 6.0f);
        const float expected = times_cell(6.0f, m, row, col);
        r.record_type = 128;
        typed.add(r, expected);
        r.record_type = 0;
        untyped.add(r, expected);
    }
    // A grain without data and a whole disc: copied unchanged.
    for (RecordSpec r : {grain(a, 50, 300, 300, 6.0f), grain(a, 0, 0, 0, 6.0f)}) {
        // The two records stay unchanged for different reasons: grain 50 has no points, while the
        // whole disc, grain 0, has one. With a count of 0 both length rules give 507, so grain 50
        // also shows that a region record needs at least one region.
        r.point_count = r.grain == 0 ? 1 : 0;
        r.record_type = 128;
        typed.add(r);
        r.record_type = 0;
        untyped.add(r);
    }
    const Ran ran = correct_in_memory(typed.input());
    ASSERT_TRUE(ran.outcome) << ran.error->what();
    EXPECT_EQ(ran.output, typed.expected());
    EXPECT_EQ(ran.outcome->counts.regions, 0u);
    EXPECT_EQ(ran.outcome->counts.corrected, 4u);
    EXPECT_EQ(correct_in_memory(untyped.input()).output, untyped.expected());
}

TEST(RegionRecords, FilesTheWalkCannotFollowAreRefused) {
    // Four sound records come first, so a refusal has to name the offset of the bad record, 2076,
    // and not simply byte 0.
    const Bytes disc = [] {
        FilePair f(k507);
        for (const auto& [g, x, y] : {std::tuple{1, 100, 500}, std::tuple{10, 500, 500},
                                      std::tuple{91, 100, 100}, std::tuple{100, 500, 100}})
            f.add(grain({1, 1, 1}, g, x, y, 1.0f));
        return f.input();
    }();
    const std::uint64_t after = disc.size();  // 4 x (507 + 12)
    const auto then = [&](const Bytes& more) {
        Bytes file = disc;
        file.insert(file.end(), more.begin(), more.end());
        return file;
    };
    const auto record = [](BinRecordLayout layout, std::uint16_t version,
                           std::optional<std::int64_t> length = std::nullopt) {
        // `length` replaces the RecordLength the header states; left out, the record states its
        // true size, 515 bytes in the 507-byte layout with two points.
        return demo::build_record(
            layout, RecordSpec{.version = version, .point_count = 2, .record_length = length});
    };
    const Bytes whole = record(k507, 8);
    Bytes v3_then_v8 = record(BinRecordLayout::Header272, 3);
    v3_then_v8.insert(v3_then_v8.end(), whole.begin(), whole.end());
    // One byte short of 515, the smallest possible cut.
    const Bytes cut_block(whole.begin(), whole.end() - 1);
    Bytes cut_region = demo::build_region_record(RegionSpec{.regions = 4});
    // Ends 10 bytes into the fourth region: 2029 bytes of the 507 + 4 x 504 = 2523 needed.
    cut_region.resize(507 + 504 * 3 + 10);
    const std::string at = "byte " + std::to_string(after);
    // An empty `message` marks a file the pass must accept. With a message set, an empty `hint`
    // means that the error must carry none.
    struct Case {
        const char* name;
        Bytes file;
        std::string message;  // as the command-line tool shows it after the file name
        std::string hint;
    };
    // A type 128 record whose length does not fit its regions is judged as a measurement, hence
    // the expected 507 + 2 x 4 = 515 rather than 1515. Length 0 is excused only when there are
    // regions. A negative count is reported ahead of the length. A header cut short can state only
    // a minimum, as its count cannot be relied on. Different versions are named as joined when the
    // length fails to fit and the other version is a known one.
    const Case cases[] = {
        {"type 128, stated length off by one",
         then(demo::build_region_record(RegionSpec{.regions = 2, .record_length = 507 + 1009})),
         "Invalid record at " + at +
             ": RecordLength 1516 does not match PointCount 2 (expected 515)",
         ""},
        {"type 128, 4-byte values' length",
         then(demo::build_region_record(
             RegionSpec{.regions = 2, .record_length = 515, .data_bytes = 8})),
         "", ""},
        {"type 128 without regions, length 0",
         then(demo::build_region_record(RegionSpec{.regions = 0, .record_length = 0})),
         "Invalid record at " + at + ": RecordLength 0 does not match PointCount 0 (expected 507)",
         ""},
        {"type 128 with a negative count",
         then(demo::build_region_record(RegionSpec{.regions = -1, .record_length = 0})),
         "Invalid record at " + at + ": PointCount -1 is negative", ""},
        {"a region-of-interest record cut short", then(cut_region), at + ": Stream read error",
         "the record at " + at +
             " needs 2523 bytes and the file has 2029 left from there: "
             "usually the file was copied before the reader finished writing it"},
        {"a header cut short", then(Bytes(300, 8)), at + ": Stream read error",
         "the record at " + at +
             " needs at least 507 bytes (its header) and the file has 300 "
             "left from there: usually the file was copied before the reader finished writing it"},
        {"a data block cut short", then(cut_block), at + ": Stream read error",
         "the record at " + at +
             " needs 515 bytes and the file has 514 left from there: "
             "usually the file was copied before the reader finished writing it"},
        {"versions 3 and 8 joined", v3_then_v8,
         "the file's first record is version 3, the record at byte 280 is version 8: files that "
         "join several versions cannot be corrected; split it or export it again",
         ""},
        {"versions 8 and 7 joined", then(record(BinRecordLayout::Header447, 7)),
         "the file's first record is version 8, the record at " + at +
             " is version 7: files that join several versions cannot be corrected; split it or "
             "export it again",
         ""},
        // Another version with a well-formed length is walked in the first one's layout.
        {"version 7 stated in a 507-byte record", then(record(k507, 7)), "", ""},
        // A version no layout has is damage, not a joined file.
        {"version 12 with a wrong length", then(record(k507, 12, 9)),
         "Invalid record at " + at + ": RecordLength 9 does not match PointCount 2 (expected 515)",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = correct_in_memory(c.file);
        if (c.message.empty()) {
            EXPECT_TRUE(ran.outcome) << ran.error->what();
            continue;
        }
        // Must stop the test here, since the next lines dereference `error`.
        ASSERT_TRUE(ran.error);
        EXPECT_EQ(located_message(*ran.error), c.message);
        EXPECT_EQ(ran.error->hint, c.hint);
    }
}

}  // namespace
}  // namespace kalvenor
