#pragma once
// Demo single-grain data files: a fixed, realistic measurement sequence for the
// demo and the tests, and version-8 files of any size for the benchmark. Both are
// deterministic: the same call writes the same bytes.

#include <cstdint>

#include "binfile/byte_sink.hpp"
#include "binfile/record_layout.hpp"

namespace kalvenor::demo {

enum class DiscMeasurement : std::uint8_t {
    WholeDiscTl,               // one whole-disc (grain 0) glow curve
    SingleGrainOsl,            // grains 1-100, one decay curve each
    WholeDiscThenSingleGrain,  // a whole-disc IRSL record, then grains 1-100
};

// One disc measured in one run: the records sharing (run, set, position).
struct DiscRun {
    std::int32_t run = 1;
    std::int32_t set = 1;
    std::int32_t position = 1;
    DiscMeasurement kind = DiscMeasurement::SingleGrainOsl;
    float dose = 0.0f;  // given dose in Gy, written into every record's DoseField
};

// Writes the records of one disc run; every record carries `version`.
void write_disc_run(ByteSink& out, BinRecordLayout layout, std::uint16_t version,
                    const DiscRun& disc);

// The demo file in the layout of `version` (3, 4, 6, 7 or 8): carousel positions
// 1-24. Set 1 has a whole-disc glow run and three single-grain runs of every
// position; set 2 has three runs, each a whole-disc record and the single grains,
// of positions 1-20 only. So positions 1-20 hold six discs each for the statistics
// and 21-24 three. With `regions` (version 8 only), as a camera-based reader writes
// them: a region-of-interest record before every disc run and one at the end, 1-3
// regions each, every other one with RecordLength 0.
void write_demo_binfile(ByteSink& out, std::uint16_t version, bool regions = false);

// Version-8 disc runs over positions 1-48, run after run, until at least `size`
// bytes are written; the file ends where a disc run ends.
void write_large_binfile(ByteSink& out, std::uint64_t size);

}  // namespace kalvenor::demo
