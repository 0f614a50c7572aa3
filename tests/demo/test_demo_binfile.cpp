#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/record_header.hpp"
#include "demo/demo_binfile.hpp"

namespace kalvenor::demo {
namespace {

struct Record {
    std::uint16_t version;
    DiscKey key;
    std::int32_t grain;
    std::int32_t x;
    std::int32_t y;
    std::int32_t points;
};

// Reads the file the way the correction pass steps through it, and fails the test
// where a record's length does not match its data block or the file ends inside one.
std::vector<Record> walk(std::vector<std::uint8_t>& file, BinRecordLayout layout) {
    std::vector<Record> records;
    std::size_t at = 0;
    while (at < file.size()) {
        if (file.size() - at < header_size(layout)) {
            ADD_FAILURE() << "file ends inside a header at byte " << at;
            break;
        }
        const BinRecordHeader h(layout, file.data() + at);
        if (h.RecordLength() != static_cast<std::int64_t>(h.size()) + h.DataBlockLength()) {
            ADD_FAILURE() << "record at byte " << at << ": length " << h.RecordLength();
            break;
        }
        records.push_back({static_cast<std::uint16_t>(file[at] | file[at + 1] << 8), h.Key(),
                           h.Grain(), h.XCoord(), h.YCoord(), h.PointCount()});
        at += static_cast<std::size_t>(h.RecordLength());
    }
    EXPECT_EQ(at, file.size()) << "the last data block runs past the end";
    return records;
}

// Checks every disc group (a grain-1 record and the records after it with its key):
// each of grains 1-100 exactly once, and a grid whose corners land near matrix
// cells 27 and 91, as the correction pass will compute them.
struct DiscGroups {
    std::map<std::int32_t, int> count_at;  // groups per position
    // Distinct (x, y) steps from grain 100 to grain 1: one per differently seated disc.
    std::set<std::pair<std::int32_t, std::int32_t>> diagonals;
};

DiscGroups check_disc_groups(const std::vector<Record>& records) {
    DiscGroups groups;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].grain != 1) continue;
        const DiscKey key = records[i].key;
        std::map<std::int32_t, const Record*> grains;
        std::size_t j = i;
        for (; j < records.size() && records[j].key == key; ++j) {
            if (records[j].grain != 0 && !grains.emplace(records[j].grain, &records[j]).second) {
                ADD_FAILURE() << "grain " << records[j].grain << " twice in group at record " << i;
            }
        }
        EXPECT_EQ(grains.size(), 100u) << "group at record " << i;
        if (grains.size() != 100u || grains.begin()->first != 1 || grains.rbegin()->first != 100)
            continue;
        ++groups.count_at[key.position];

        const Record& g1 = *grains[1];
        const Record& g10 = *grains[10];
        const Record& g91 = *grains[91];
        const Record& g100 = *grains[100];
        const auto side = [](const Record& a, const Record& b) {
            return std::hypot(a.x - b.x, a.y - b.y);
        };
        const double spacing =
            (side(g1, g10) + side(g91, g100) + side(g1, g91) + side(g10, g100)) / 4;
        const double cx = (g1.x + g10.x + g91.x + g100.x) / 4.0;
        const double cy = (g1.y + g10.y + g91.y + g100.y) / 4.0;
        const double scale = 63.78 / spacing;
        for (const Record* g : {&g1, &g10, &g91, &g100}) {
            const double column = scale * (g->x - cx) + 59;
            const double row = scale * (cy - g->y) + 59;
            const double want_column = g->grain == 1 || g->grain == 91 ? 27 : 91;
            const double want_row = g->grain <= 10 ? 91 : 27;
            EXPECT_NEAR(column, want_column, 1.0) << "grain " << g->grain << ", record " << i;
            EXPECT_NEAR(row, want_row, 1.0) << "grain " << g->grain << ", record " << i;
        }
        groups.diagonals.insert({g1.x - g100.x, g1.y - g100.y});
    }
    return groups;
}

TEST(DemoBinfile, EveryVersionWalksInItsLayoutWithCompleteTurnedDiscs) {
    for (const std::uint16_t version : {3, 4, 6, 7, 8}) {
        SCOPED_TRACE(version);
        const BinRecordLayout layout = *layout_for_version(version);
        MemorySink sink;
        write_demo_binfile(sink, version);
        const std::vector<Record> records = walk(sink.bytes, layout);

        int whole_disc_runs = 0;
        int whole_disc_in_groups = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            EXPECT_EQ(r.version, version);
            EXPECT_GE(r.points, 50);
            EXPECT_LE(r.points, 250);
            if (r.grain != 0) continue;
            // A whole-disc record either stands alone or opens a single-grain disc run.
            if (i + 1 < records.size() && records[i + 1].key == r.key) {
                ++whole_disc_in_groups;
            } else {
                ++whole_disc_runs;
            }
        }
        EXPECT_GT(whole_disc_runs, 0);
        EXPECT_GT(whole_disc_in_groups, 0);

        const DiscGroups groups = check_disc_groups(records);
        // A disc does not sit the same way every time it is put back.
        EXPECT_GT(groups.diagonals.size(), 2 * groups.count_at.size());
        // Enough discs at some positions for the statistics, too few at others.
        int with_statistics = 0;
        int too_few = 0;
        for (const auto& [position, count] : groups.count_at) {
            EXPECT_GE(position, 1);
            EXPECT_LE(position, 48);
            (count >= 5 ? with_statistics : too_few) += 1;
        }
        EXPECT_GE(with_statistics, 10);
        EXPECT_GE(too_few, 1);
    }
}

TEST(DemoBinfile, SameBytesEveryTime) {
    MemorySink first;
    MemorySink second;
    write_demo_binfile(first, 8);
    write_demo_binfile(second, 8);
    EXPECT_TRUE(first.bytes == second.bytes);
}

TEST(LargeBinfile, EndsWithTheDiscRunThatReachesTheSize) {
    // A single-grain disc run is 100 records of 507 + 4 x 50 bytes.
    constexpr std::uint64_t kLongestDiscRun = 100 * (507 + 200);
    for (const std::uint64_t size : {std::uint64_t{1}, std::uint64_t{3} << 20}) {
        SCOPED_TRACE(size);
        MemorySink sink;
        write_large_binfile(sink, size);
        EXPECT_GE(sink.bytes.size(), size);
        EXPECT_LT(sink.bytes.size(), size + kLongestDiscRun);
        const std::vector<Record> records = walk(sink.bytes, BinRecordLayout::Header507);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().version, 8);
        EXPECT_TRUE(records.back().grain == 0 || records.back().grain == 100);
        check_disc_groups(records);
    }
}

}  // namespace
}  // namespace kalvenor::demo
