/*
 * Fills a file pair with seven runs at position 2, each made of four corner grains and a closing
 * grain-0 record.
 */
#include "tests/cli/turned_discs.hpp"

namespace kalvenor::test {

FilePair turned_discs(BinRecordLayout layout, float factor) {
    using demo::RecordSpec;
    FilePair f(layout);
    for (int run = 1; run <= 7; ++run) {
        const int dx = run * 7 % 5, dy = run * 3 % 4;
        const auto add = [&](std::int32_t grain, std::int32_t x, std::int32_t y) {
            f.add(RecordSpec{.run = run,
                             .position = 2,
                             .grain = grain,
                             .x = x + dx,
                             .y = y + dy,
                             .dose = 4.0f,
                             .point_count = 3},
                  4.0f * factor);
        };
        // Grains 1 and 100 shift with the run along different axes, so the grid turns too: in run
        // 3 (dx 1, dy 1) grain 1 lies at (101, 504).
        add(1, 100, 500 + run);
        add(10, 500, 500);
        add(91, 100, 100);
        add(100, 500 - run, 100);
        f.add(RecordSpec{.run = run, .position = 2, .grain = 0, .point_count = 5});
    }
    return f;
}

}  // namespace kalvenor::test
