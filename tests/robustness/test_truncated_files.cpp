// A valid file of every layout cut short at every byte offset, as a half-copied
// file would be. How each cut must end follows from the walk rules alone; here it
// is worked out on the list of records the file was built from, not on its bytes.

#include <gtest/gtest.h>

#include <vector>

#include "binfile/record_header.hpp"
#include "runtime/run_error.hpp"
#include "tests/robustness/fault_check.hpp"

namespace kalvenor {
// The layout by its header size in test names and messages.
static void PrintTo(BinRecordLayout layout, std::ostream* out) {
    *out << header_size(layout) << "-byte layout";
}
}  // namespace kalvenor

namespace kalvenor::robustness {
namespace {

using demo::RecordSpec;

struct Record {
    DiscKey key;
    std::int32_t grain = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t points = 0;
    int row = -1;  // the cell the dose is multiplied by; -1: the record is left as it is
    int column = -1;
};

// Two disc groups with short data blocks. The second runs to the end of the file.
// Both lie on the worked square grid: corners 400 apart, centre cell under (300, 300).
const std::vector<Record> kRecords{
    {{1, 1, 1}, 0, 0, 0, 2},              // whole disc, before its group: not part of it
    {{1, 1, 1}, 1, 100, 500, 1, 27, 27},  // opens the first group
    {{1, 1, 1}, 0, 0, 0, 0},              // header only, inside the group
    {{1, 1, 1}, 10, 500, 500, 2, 27, 91},
    {{1, 1, 1}, 55, 300, 300, 1, 59, 59},
    {{1, 1, 1}, 91, 100, 100, 1, 91, 27},
    {{1, 1, 1}, 100, 500, 100, 3, 91, 91},
    {{1, 1, 2}, 1, 0, 0, 0},               // grain 1 without data opens no group
    {{1, 1, 2}, 1, 1100, 500, 2, 27, 27},  // opens the second group
    {{1, 1, 2}, 10, 1500, 500, 1, 27, 91},
    {{1, 1, 2}, 91, 1100, 100, 1, 91, 27},
    {{1, 1, 2}, 100, 1500, 100, 1, 91, 91},
    {{1, 1, 2}, 20, 1300, 500, 2, 27, 59}};  // last record of the file

struct Placed {
    std::uint64_t offset;
    std::uint64_t end;
    const Record* record;
};

struct BuiltFile {
    test::FilePair pair;
    std::vector<Placed> records;
};

BuiltFile build(BinRecordLayout layout) {
    BuiltFile file{test::FilePair(layout), {}};
    float dose = 10.0f;
    for (const Record& r : kRecords) {
        const RecordSpec spec{.run = r.key.run,
                              .set = r.key.set,
                              .position = r.key.position,
                              .grain = r.grain,
                              .x = r.x,
                              .y = r.y,
                              .dose = dose,
                              .point_count = r.points};
        const std::uint64_t offset = r.row < 0
                                         ? file.pair.add(spec)
                                         : file.pair.add(spec, times_cell(dose, r.row, r.column));
        file.records.push_back({offset, file.pair.input().size(), &r});
        dose += 1.5f;
    }
    return file;
}

bool is_reference_grain(std::int32_t grain) {
    return grain == 1 || grain == 10 || grain == 91 || grain == 100;
}

// How the pass must end on the file cut to `size` bytes. The walk reads each header
// and copies the data block after it. A grain-1 record with data first looks ahead
// over the records of its key, until another key or the end of the file, and its
// group needs exactly four reference grains. A header or data block that the walk
// or the look-ahead must read, and that the cut took away, is a read error at the
// record it belongs to.
std::string expected_after_cut(const std::vector<Placed>& records, std::size_t header,
                               std::uint64_t size) {
    if (size < 2) return std::string(msg::kStreamReadError);  // no version to read
    const auto header_cut = [&](const Placed& p) { return size - p.offset < header; };
    for (std::size_t i = 0; i < records.size() && records[i].offset < size; ++i) {
        const Placed& at = records[i];
        if (header_cut(at)) return at_byte(msg::kStreamReadError, at.offset);
        if (at.record->grain == 1 && at.record->points != 0) {
            int references = 0;
            for (std::size_t j = i;;) {
                if (is_reference_grain(records[j].record->grain)) ++references;
                if (++j == records.size() || records[j].offset >= size) break;
                if (header_cut(records[j]))
                    return at_byte(msg::kStreamReadError, records[j].offset);
                if (!(records[j].record->key == at.record->key)) break;
            }
            if (references != 4) return at_byte(kIncomplete, at.offset);
        }
        if (at.end > size) return at_byte(msg::kStreamReadError, at.offset);
    }
    return std::string(kCorrected);
}

class TruncatedFile : public ::testing::TestWithParam<BinRecordLayout> {};

TEST_P(TruncatedFile, EveryCutEndsAsTheWalkRulesSay) {
    const BinRecordLayout layout = GetParam();
    const BuiltFile file = build(layout);
    PassScene scene(layout, file.pair.input());
    // From the whole file down to nothing, cutting one more byte each time.
    for (std::uint64_t size = file.pair.input().size() + 1; size-- > 0;) {
        scene.cut_input(size);
        const std::string expected = expected_after_cut(file.records, header_size(layout), size);
        ASSERT_EQ(scene.run(), expected) << "cut at " << size;
        if (expected == kCorrected) {
            const Bytes& whole = file.pair.expected();
            scene.expect_corrected(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
            scene.restore_earlier_output();
        } else {
            scene.expect_untouched();
        }
        if (HasFailure()) FAIL() << "cut at " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, TruncatedFile,
                         ::testing::Values(BinRecordLayout::Header272, BinRecordLayout::Header447,
                                           BinRecordLayout::Header507),
                         [](const ::testing::TestParamInfo<BinRecordLayout>& layout) {
                             return "Header" + std::to_string(header_size(layout.param));
                         });

// The same rules worked out by hand for the 507-byte layout, at the cuts where the
// outcome turns. Records start at 0, 515, 1026, 1533, 2048, 2559, 3070 (grain 100),
// 3589, 4096 (second group), 4611, 5122, 5633 (its grain 100), 6144; the file ends
// at 6659.
TEST(TruncatedFile, CutsWhereTheOutcomeTurns) {
    const BuiltFile file = build(BinRecordLayout::Header507);
    ASSERT_EQ(file.pair.input().size(), 6659u);
    const std::string read_error(msg::kStreamReadError);
    const struct {
        std::uint64_t size;
        std::string expected;
    } cases[] = {
        {1, read_error},                    // not even a version
        {2, at_byte(read_error, 0)},        // the version, but no whole header
        {515, std::string(kCorrected)},     // one whole-disc record
        {516, at_byte(read_error, 515)},    // one byte of the first group's header
        {1022, at_byte(kIncomplete, 515)},  // its grain 1 whole but for its data block
        {1026, at_byte(kIncomplete, 515)},  // grain 1 alone
        {3577, at_byte(read_error, 3070)},  // all four found, grain 100's data cut
        {3589, std::string(kCorrected)},    // the first group complete
        {3590, at_byte(read_error, 3589)},  // its look-ahead must read the next key
        {5640, at_byte(read_error, 5633)},  // the cut header comes before the count
        {6144, std::string(kCorrected)},    // the second group's four, its tail cut
        {6145, at_byte(read_error, 6144)},  // the look-ahead must read the tail's key
        {6658, at_byte(read_error, 6144)},  // the tail's data block one byte short
        {6659, std::string(kCorrected)},
    };
    PassScene scene(BinRecordLayout::Header507, file.pair.input());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        test::write_file(scene.input(),
                         Bytes(file.pair.input().begin(),
                               file.pair.input().begin() + static_cast<long>(c.size)));
        EXPECT_EQ(scene.run(), c.expected);
        scene.restore_earlier_output();
    }
}

}  // namespace
}  // namespace kalvenor::robustness
