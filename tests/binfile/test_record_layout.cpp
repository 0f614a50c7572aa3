/*
 * Checks how record headers are read and written in the three layouts of 272, 447 and 507 bytes. A
 * version number selects a layout, the layout supplies field offsets, and a BinRecordHeader given
 * that layout and a pointer reads the fields. The pointer comes without a size, so each buffer
 * here spans at least the whole header of its layout. Hand-placed bytes fix the offsets
 * independently of the demo builder, and built records then show that builder and reader agree.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "binfile/record_header.hpp"
#include "binfile/record_layout.hpp"
#include "demo/record_builder.hpp"

namespace kalvenor {
namespace {

TEST(VersionTable, EveryVersionPicksItsLayout) {
    // The counter is wider than 16 bits on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (unsigned v = 0; v <= 0xFFFF; ++v) {
        const auto layout = layout_for_version(static_cast<std::uint16_t>(v));
        switch (v) {
            case 3:
            case 4:
                ASSERT_EQ(layout, BinRecordLayout::Header272) << v;
                break;
            case 6:
            case 7:
                ASSERT_EQ(layout, BinRecordLayout::Header447) << v;
                break;
            case 8:
                ASSERT_EQ(layout, BinRecordLayout::Header507) << v;
                break;
            default:
                ASSERT_FALSE(layout.has_value()) << v;  // 0-2, 5, 9 and up, 0x0103 = 259
        }
    }
    EXPECT_EQ(header_size(BinRecordLayout::Header272), 272u);
    EXPECT_EQ(header_size(BinRecordLayout::Header447), 447u);
    EXPECT_EQ(header_size(BinRecordLayout::Header507), 507u);
}

TEST(VersionTable, WithLayoutHandsOnTheLayoutAtCompileTime) {
    for (const auto layout :
         {BinRecordLayout::Header272, BinRecordLayout::Header447, BinRecordLayout::Header507}) {
        // The layout reaches the lambda in the type of its argument, so l.value is a constant
        // there although the loop variable is known only at run time.
        const auto [seen, size] = with_layout(layout, [](auto l) {
            // Usable where a constant is needed: the field table folds at compile time.
            constexpr std::size_t header = layout_spec<l.value>().header_size;
            return std::pair{l.value, header};
        });
        EXPECT_EQ(seen, layout);
        EXPECT_EQ(size, header_size(layout));
    }
    static_assert(layout_spec(BinRecordLayout::Header447).dose.offset == 359);
    // The default is the highest version a layout serves: 4 out of 3 and 4, 7 out of 6 and 7.
    // Records built further down take their version from here.
    EXPECT_EQ(demo::default_version(BinRecordLayout::Header272), 4);
    EXPECT_EQ(demo::default_version(BinRecordLayout::Header447), 7);
    EXPECT_EQ(demo::default_version(BinRecordLayout::Header507), 8);
}

// Overwrites bytes in place from `offset` on; the vector does not grow, so the whole range must
// already lie inside it.
void put(std::vector<std::uint8_t>& b, std::size_t offset, std::initializer_list<int> bytes) {
    for (int v : bytes)
        b[offset++] = static_cast<std::uint8_t>(v);
}

TEST(HeaderFields, OffsetsAndWideningPerLayout) {
    // Each layout's fields at their own offsets, with bytes chosen so that a wrong
    // offset or a wrong extension shows.
    std::vector<std::uint8_t> b272(272, 0);
    // Low byte first: 0x8110 is 33040, where sign extension would give -32496.
    put(b272, 2, {0x10, 0x81});               // RecordLength 33040, zero-extended
    put(b272, 6, {0xFF, 0xFF});               // PointCount 65535
    put(b272, 33, {200});                     // Position 200, not -56
    put(b272, 34, {0xFE});                    // Run 254
    put(b272, 208, {0x80});                   // Set 128
    put(b272, 210, {100, 0});                 // Grain 100
    put(b272, 23, {0x9C, 0xFF});              // XCoord -100
    put(b272, 25, {0x2C, 0x01});              // YCoord 300
    // The bytes form 0x41280000, which is 1.3125 x 2^3 = 10.5 and exact in a float, so plain
    // equality will do.
    put(b272, 68, {0x00, 0x00, 0x28, 0x41});  // DoseField 10.5
    BinRecordHeader h272(BinRecordLayout::Header272, b272.data());
    EXPECT_EQ(h272.RecordLength(), 33040);
    EXPECT_EQ(h272.PointCount(), 65535);
    // Four bytes a point give 262140, a length that no longer fits in 16 bits.
    EXPECT_EQ(h272.DataBlockLength(), 4 * 65535);
    EXPECT_EQ(h272.Position(), 200);
    EXPECT_EQ(h272.Run(), 254);
    EXPECT_EQ(h272.Set(), 128);
    EXPECT_EQ(h272.Grain(), 100);
    EXPECT_EQ(h272.XCoord(), -100);
    EXPECT_EQ(h272.YCoord(), 300);
    EXPECT_EQ(h272.DoseField(), 10.5f);

    for (auto layout : {BinRecordLayout::Header447, BinRecordLayout::Header507}) {
        // From Run on, the 507-byte layout holds these fields one byte later, so the dose moves
        // from 359 to 360. RecordLength and PointCount stand before that point and do not move.
        const int shift = layout == BinRecordLayout::Header507 ? 1 : 0;
        std::vector<std::uint8_t> b(header_size(layout), 0);
        put(b, 2, {0x00, 0x00, 0x00, 0x80});            // RecordLength INT32_MIN
        put(b, 10, {0xFF, 0xFF, 0xFF, 0xFF});           // PointCount -1
        put(b, 14 + shift, {0xFF, 0xFF});               // Run -1
        put(b, 16 + shift, {0x01, 0x80});               // Set -32767
        put(b, 18 + shift, {0xFF, 0x7F});               // Position 32767
        put(b, 20 + shift, {91, 0});                    // Grain 91
        put(b, 24 + shift, {0x00, 0x80});               // XCoord -32768
        put(b, 26 + shift, {0x01, 0x00});               // YCoord 1
        put(b, 359 + shift, {0x00, 0x00, 0x80, 0xBF});  // DoseField -1
        BinRecordHeader h(layout, b.data());
        EXPECT_EQ(h.RecordLength(), INT32_MIN);
        EXPECT_EQ(h.PointCount(), -1);
        // A negative PointCount yields an empty data block, not a length of -4.
        EXPECT_EQ(h.DataBlockLength(), 0);
        EXPECT_EQ(h.Run(), -1);
        EXPECT_EQ(h.Set(), -32767);
        EXPECT_EQ(h.Position(), 32767);
        EXPECT_EQ(h.Grain(), 91);
        EXPECT_EQ(h.XCoord(), -32768);
        EXPECT_EQ(h.YCoord(), 1);
        EXPECT_EQ(h.DoseField(), -1.0f);
        EXPECT_EQ(h.Key(), (DiscKey{-1, -32767, 32767}));
    }
}

TEST(HeaderFields, RewriteTouchesOnlyTheDoseField) {
    for (auto layout :
         {BinRecordLayout::Header272, BinRecordLayout::Header447, BinRecordLayout::Header507}) {
        std::vector<std::uint8_t> original(header_size(layout));
        // 37 is odd, so no value repeats within 256 consecutive bytes and neighbours always
        // differ; a write at a wrong place therefore shows.
        for (std::size_t i = 0; i < original.size(); ++i)
            original[i] = (i * 37 + 11) & 0xFF;
        std::vector<std::uint8_t> copy = original;
        BinRecordHeader h(layout, copy.data());
        h.SetDoseField(h.DoseField());
        EXPECT_EQ(copy, original);  // unchanged dose: byte for byte the same

        h.SetDoseField(1.25f);
        EXPECT_EQ(h.DoseField(), 1.25f);
        const std::size_t dose = layout_spec(layout).dose.offset;
        for (std::size_t i = 0; i < copy.size(); ++i) {
            if (i < dose || i >= dose + 4) {
                ASSERT_EQ(copy[i], original[i]) << i;
            }
        }
    }
}

TEST(HeaderFields, BuiltRecordsReadBackThroughTheLayout) {
    for (auto layout :
         {BinRecordLayout::Header272, BinRecordLayout::Header447, BinRecordLayout::Header507}) {
        demo::RecordSpec spec{.run = 3,
                              .set = 2,
                              .position = 47,
                              .grain = 100,
                              .x = -1234,
                              .y = 4321,
                              .dose = 12.5f,
                              .point_count = 3};
        spec.version = demo::default_version(layout);
        std::vector<std::uint8_t> r = demo::build_record(layout, spec);
        // Three points of 4 bytes follow the header. RecordLength counts both parts, for example
        // 272 + 12 = 284.
        ASSERT_EQ(r.size(), header_size(layout) + 12);
        BinRecordHeader h(layout, r.data());
        EXPECT_EQ(h.RecordLength(), static_cast<std::int32_t>(r.size()));
        EXPECT_EQ(h.PointCount(), 3);
        EXPECT_EQ(h.Key(), (DiscKey{3, 2, 47}));
        EXPECT_EQ(h.Grain(), 100);
        EXPECT_EQ(h.XCoord(), -1234);
        EXPECT_EQ(h.YCoord(), 4321);
        EXPECT_EQ(h.DoseField(), 12.5f);
        // The version is in the first two bytes, low byte first, in all three layouts, so it can
        // be read before the layout is known.
        EXPECT_EQ(layout_for_version(static_cast<std::uint16_t>(r[0] | r[1] << 8)), layout);
    }
}

}  // namespace
}  // namespace kalvenor
