// Records whose PointCount or RecordLength hold extreme values, met by the walk
// alone, inside a disc group's look-ahead, as a group's last record at the end of
// the file, or as the file's last record after a group. Each either is refused
// with the exact "Invalid record" text or read error at its offset, or ends the
// way the walk rules give for the lengths as they stand.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "binfile/record_header.hpp"
#include "runtime/run_error.hpp"
#include "tests/robustness/fault_check.hpp"

namespace kalvenor::robustness {
namespace {

using demo::RecordSpec;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

enum class Role {
    Walk,             // after a complete group and a record of another key: only the walk meets it
    InGroup,          // right after a group's grain 1, before its other corners
    EndOfGroup,       // the last record of a complete group, and of the file
    Last,             // the file's last record, of another key than the group before it
    AfterShortGroup,  // the same after a group that lacks grain 100
};

struct Hostile {
    std::int32_t grain = 0;
    std::int32_t points = 0;
    std::optional<std::int64_t> length;  // RecordLength; by default header size + 4 x points
    std::int64_t data = 0;               // bytes of data block the file holds after it
};

enum class At { Nowhere, Record, Group };

// The text a row expects. A refused record's text names the record's offset, which
// only the built file knows.
using Expected = std::function<std::string(std::uint64_t record)>;

struct Row {
    std::string name;
    Role role;
    Hostile record;
    Expected expected;   // kCorrected, kIncomplete or the error's text
    At at = At::Record;  // the offset the outcome names
};

Expected is(std::string_view text) {
    return [text = std::string(text)](std::uint64_t) { return text; };
}
std::string invalid_record(std::uint64_t at, const std::string& reason) {
    return "Invalid record at byte " + std::to_string(at) + ": " + reason;
}
Expected negative(std::int32_t points) {
    return [=](std::uint64_t at) {
        return invalid_record(at, "PointCount " + std::to_string(points) + " is negative");
    };
}
Expected mismatch(std::int64_t length, std::int64_t points, std::int64_t expected) {
    return [=](std::uint64_t at) {
        return invalid_record(at, "RecordLength " + std::to_string(length) +
                                      " does not match PointCount " + std::to_string(points) +
                                      " (expected " + std::to_string(expected) + ")");
    };
}

const Expected kReadError = is(msg::kStreamReadError);
const Expected kDone = is(kCorrected);
const Expected kNoGroup = is(kIncomplete);

struct Built {
    test::FilePair file;
    std::uint64_t record = 0;  // offset of the hostile record
};

// A disc group G on the worked square grid, and the hostile record in its role.
Built build(BinRecordLayout layout, Role role, const Hostile& h) {
    Built b{test::FilePair(layout), 0};
    const DiscKey group{9, 9, 9}, other{9, 9, 10};
    const auto corner = [&](std::int32_t grain, std::int32_t x, std::int32_t y, int row, int col) {
        b.file.add(RecordSpec{.run = group.run,
                              .set = group.set,
                              .position = group.position,
                              .grain = grain,
                              .x = x,
                              .y = y,
                              .dose = 10.0f,
                              .point_count = 1},
                   times_cell(10.0f, row, col));
    };
    const auto of_key = [](DiscKey key, std::int32_t grain, std::int32_t points) {
        return RecordSpec{.run = key.run,
                          .set = key.set,
                          .position = key.position,
                          .grain = grain,
                          .point_count = points};
    };
    const auto hostile = [&](DiscKey key) {
        RecordSpec spec = of_key(key, h.grain, h.points);
        spec.record_length = h.length;
        spec.data_bytes = h.data;
        b.record = b.file.add(spec);  // never corrected: no grain, no data, or refused
    };

    corner(1, 100, 500, 27, 27);
    if (role == Role::InGroup) hostile(group);
    corner(10, 500, 500, 27, 91);
    corner(91, 100, 100, 91, 27);
    if (role != Role::AfterShortGroup) corner(100, 500, 100, 91, 91);
    switch (role) {
        case Role::Walk:
            b.file.add(of_key(other, 0, 1));
            hostile(other);
            b.file.add(of_key(other, 0, 1));
            break;
        case Role::InGroup:
            b.file.add(of_key(other, 0, 1));
            break;
        case Role::EndOfGroup:
            hostile(group);
            break;
        case Role::Last:
        case Role::AfterShortGroup:
            hostile(other);
            break;
    }
    return b;
}

void run_rows(BinRecordLayout layout, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Built b = build(layout, row.role, row.record);
        PassScene scene(layout, b.file.input());
        const std::string text = row.expected(b.record);
        const std::string expected = row.at == At::Nowhere ? text
                                     : row.at == At::Group ? at_byte(text, 0)
                                                           : at_byte(text, b.record);
        EXPECT_EQ(scene.run(), expected);
        if (text == kCorrected) {
            scene.expect_corrected(b.file.expected());
        } else {
            scene.expect_untouched();
        }
    }
}

TEST(HostileLengths, ThirtyTwoBitLayouts) {
    for (const BinRecordLayout layout : {BinRecordLayout::Header447, BinRecordLayout::Header507}) {
        const std::int64_t h = static_cast<std::int64_t>(header_size(layout));
        SCOPED_TRACE(h);
        // The longest data block a RecordLength can still describe: it ends the record
        // at exactly 2^31 - 1 bytes.
        const auto longest = static_cast<std::int32_t>((kMax - h) / 4);
        ASSERT_EQ(h + 4 * std::int64_t{longest}, kMax);
        const std::vector<Row> rows{
            {"header only", Role::Walk, {.points = 0, .data = 0}, kDone, At::Nowhere},
            {"count -1", Role::Walk, {.points = -1, .length = h}, negative(-1)},
            {"count INT32_MIN", Role::Walk, {.points = kMin, .length = h}, negative(kMin)},
            {"length 0", Role::Walk, {.points = 0, .length = 0}, mismatch(0, 0, h)},
            {"length -1", Role::Walk, {.points = 0, .length = -1}, mismatch(-1, 0, h)},
            {"length INT32_MIN", Role::Walk, {.points = 0, .length = kMin}, mismatch(kMin, 0, h)},
            {"length header - 1",
             Role::Walk,
             {.points = 0, .length = h - 1},
             mismatch(h - 1, 0, h)},
            {"length leaves out the data",
             Role::Walk,
             {.points = 1, .length = h, .data = 4},
             mismatch(h, 1, h + 4)},
            {"both INT32_MAX",
             Role::Walk,
             {.points = kMax, .length = kMax},
             mismatch(kMax, kMax, h + 4 * std::int64_t{kMax})},
            {"count whose bytes pass 2^31",
             Role::Walk,
             {.points = 536870911, .length = kMax},
             mismatch(kMax, 536870911, h + 4 * std::int64_t{536870911})},
            {"2 GiB record, 0 bytes there",
             Role::Walk,
             {.points = longest, .length = kMax},
             kReadError},
            {"count 65535, 0 bytes there", Role::Walk, {.points = 65535}, kReadError},
            {"count 65535, all there",
             Role::Walk,
             {.points = 65535, .data = 4 * 65535},
             kDone,
             At::Nowhere},
            // The look-ahead refuses it before the group's records are written.
            {"count -1 in a group", Role::InGroup, {.points = -1, .length = h}, negative(-1)},
            {"length 0 in a group", Role::InGroup, {.points = 0, .length = 0}, mismatch(0, 0, h)},
            // The look-ahead jumps past the end and finds grain 1 alone.
            {"2 GiB record in a group",
             Role::InGroup,
             {.points = longest, .length = kMax},
             kNoGroup,
             At::Group},
            // The look-ahead has its four corners; the walk then misses the data.
            {"2 GiB record ends a group",
             Role::EndOfGroup,
             {.points = longest, .length = kMax},
             kReadError},
            {"header ends at the end", Role::EndOfGroup, {.points = 0}, kDone, At::Nowhere},
            {"header ends at the end, data missing", Role::EndOfGroup, {.points = 2}, kReadError},
            {"both INT32_MAX end a group",
             Role::EndOfGroup,
             {.points = kMax, .length = kMax},
             mismatch(kMax, kMax, h + 4 * std::int64_t{kMax})},
            {"grain 1 last", Role::Last, {.grain = 1, .points = 2, .data = 8}, kNoGroup},
            // Its look-ahead ends at the end of the file before the missing data matters.
            {"grain 1 header last, data missing", Role::Last, {.grain = 1, .points = 2}, kNoGroup},
            {"grain 1 without data last",
             Role::Last,
             {.grain = 1, .points = 0},
             kDone,
             At::Nowhere},
            // The group's look-ahead reads it for its key and refuses it there.
            {"count INT32_MIN after a group",
             Role::Last,
             {.points = kMin, .length = h},
             negative(kMin)},
            // ... before it counts the group's corners.
            {"count INT32_MIN after a short group",
             Role::AfterShortGroup,
             {.points = kMin, .length = h},
             negative(kMin)},
        };
        run_rows(layout, rows);
    }
}

// The 272-byte layout's lengths are unsigned 16-bit: -1 and INT32_MAX read as 65535,
// INT32_MIN as 0. RecordLength must state the length PointCount gives, wherever the
// record stands; a record longer than 65,535 bytes may state it wrapped round to 16
// bits or capped at 65,535, and is stepped over by the length PointCount gives.
TEST(HostileLengths, SixteenBitLayout) {
    // 272 + 4 x 65535 wraps round to 268 in 16 bits; 272 + 4 x 20000 to 14736.
    constexpr std::int64_t kLongest = 272 + 4 * 65535, kWrapped = kLongest % 65536;
    constexpr std::int64_t kLong = 272 + 4 * 20000, kLongWrapped = kLong % 65536;
    const auto mismatch_16_bit = [](std::int64_t length, std::int64_t points,
                                    std::int64_t expected) -> Expected {
        return [=](std::uint64_t at) {
            return invalid_record(at, "RecordLength " + std::to_string(length) +
                                          " does not match PointCount " + std::to_string(points) +
                                          " (expected " + std::to_string(expected) +
                                          ", stored in 16 bits as " +
                                          std::to_string(expected % 65536) + " or 65535)");
        };
    };
    const std::vector<Row> rows{
        {"length 0 outside a group", Role::Walk, {.points = 0, .length = 0}, mismatch(0, 0, 272)},
        {"length 271 outside a group",
         Role::Walk,
         {.points = 0, .length = 271},
         mismatch(271, 0, 272)},
        {"length 65535 outside a group",
         Role::Walk,
         {.points = 0, .length = 65535},
         mismatch(65535, 0, 272)},
        {"count 65535, 0 bytes there", Role::Walk, {.points = 65535}, kReadError},
        {"count 65535, length unwrapped",
         Role::Walk,
         {.points = 65535, .length = 272, .data = 4 * 65535},
         mismatch_16_bit(272, 65535, kLongest)},
        {"count 65535, all there, length wrapped",
         Role::Walk,
         {.points = 65535, .length = kWrapped, .data = 4 * 65535},
         kDone,
         At::Nowhere},
        {"count 65535, all there, length capped",
         Role::Walk,
         {.points = 65535, .length = 65535, .data = 4 * 65535},
         kDone,
         At::Nowhere},
        {"long record, wrapped length + 8",
         Role::Walk,
         {.points = 20000, .length = kLongWrapped + 8, .data = 80000 + 8},
         mismatch_16_bit(kLongWrapped + 8, 20000, kLong)},
        {"length 0 in a group", Role::InGroup, {.points = 0, .length = 0}, mismatch(0, 0, 272)},
        {"length 271 in a group",
         Role::InGroup,
         {.points = 0, .length = 271},
         mismatch(271, 0, 272)},
        {"length 65535 in a group",
         Role::InGroup,
         {.points = 0, .length = 65535},
         mismatch(65535, 0, 272)},
        // The look-ahead steps over the long record and finds the other three corners.
        {"long record in a group, length wrapped",
         Role::InGroup,
         {.points = 65535, .length = kWrapped, .data = 4 * 65535},
         kDone,
         At::Nowhere},
        {"long record in a group, length capped",
         Role::InGroup,
         {.points = 20000, .length = 65535, .data = 80000},
         kDone,
         At::Nowhere},
        // The look-ahead steps past the end and finds grain 1 alone.
        {"count 65535 in a group, 0 bytes there",
         Role::InGroup,
         {.points = 65535},
         kNoGroup,
         At::Group},
        {"length 0 ends a group",
         Role::EndOfGroup,
         {.points = 0, .length = 0},
         mismatch(0, 0, 272)},
        {"length 65535 ends a group",
         Role::EndOfGroup,
         {.points = 0, .length = 65535},
         mismatch(65535, 0, 272)},
        {"header ends at the end, data missing", Role::EndOfGroup, {.points = 3}, kReadError},
        {"grain 1 header last, data missing", Role::Last, {.grain = 1, .points = 2}, kNoGroup},
        // The group's look-ahead reads it for its key and refuses it there.
        {"length 0 after a group", Role::Last, {.points = 0, .length = 0}, mismatch(0, 0, 272)},
        {"length 0 after a short group",
         Role::AfterShortGroup,
         {.points = 0, .length = 0},
         mismatch(0, 0, 272)},
    };
    run_rows(BinRecordLayout::Header272, rows);
}

// A single-grain record whose RecordLength is a few bytes off the length its
// PointCount gives, with as many bytes more or fewer after its data as RecordLength
// says: refused at that record in every layout, wherever it stands, before anything
// is written. (Followed by its RecordLength, the walk would read the spare bytes as
// the next header, or its look-ahead would land inside a data block.)
TEST(HostileLengths, LengthsOffByAFewBytes) {
    constexpr std::int32_t kPoints = 50;
    for (const BinRecordLayout layout :
         {BinRecordLayout::Header272, BinRecordLayout::Header447, BinRecordLayout::Header507}) {
        const std::int64_t length = static_cast<std::int64_t>(header_size(layout)) + 4 * kPoints;
        SCOPED_TRACE(length);
        std::vector<Row> rows;
        for (const std::int64_t off : {-100, -12, -8, -4, 4, 8, 12, 36, 100}) {
            for (const auto& [role, where] : {std::pair{Role::Walk, "after the group"},
                                              std::pair{Role::InGroup, "in the group"},
                                              std::pair{Role::EndOfGroup, "ending the group"}}) {
                rows.push_back({std::to_string(off) + " bytes " + where,
                                role,
                                {.grain = 50,
                                 .points = kPoints,
                                 .length = length + off,
                                 .data = 4 * kPoints + off},
                                mismatch(length + off, kPoints, length)});
            }
        }
        run_rows(layout, rows);
    }
}

}  // namespace
}  // namespace kalvenor::robustness
