// The file the page's core warms up on must take the pass through the whole of a
// real correction: a file the pass refused, or one without statistics, would warm
// up only the code that refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"
#include "binfile/correction_pass.hpp"
#include "web/warm_up_file.hpp"

namespace kalvenor::web {
namespace {

TEST(WarmUpFile, IsCorrectedWholeWithStatisticsAtEveryPosition) {
    const std::vector<std::uint8_t> file = warm_up_file(kWarmUpBytes);
    ASSERT_GE(file.size(), kWarmUpBytes);
    EXPECT_TRUE(file == warm_up_file(kWarmUpBytes));

    auto matrix = std::make_unique<CorrectionMatrix>();
    for (auto& row : *matrix)
        row.fill(1.25);
    MemorySink corrected;
    const MemorySource source(file);
    const CorrectionOutcome outcome = correct_records(
        source, [&](BinRecordLayout) { return PassOutputs{.corrected = &corrected}; }, *matrix,
        {.statistics = true}, "warm-up.bin");

    ASSERT_EQ(outcome.kind, CorrectionOutcome::Kind::Corrected);
    const std::uint64_t records = file.size() / (507 + 200);
    EXPECT_EQ(records % 100, 0u);
    EXPECT_EQ(outcome.counts.corrected, records);
    EXPECT_EQ(outcome.counts.groups, records / 100);
    EXPECT_EQ(corrected.bytes.size(), file.size());
    EXPECT_EQ(outcome.statistics.positions.size(), 12u);
    EXPECT_TRUE(outcome.statistics.overall.has_value());
    EXPECT_FALSE(outcome.report.empty());
}

}  // namespace
}  // namespace kalvenor::web
