/*
 * Runs a correction pass and reduces its end to a string, builds input files together with the
 * output expected for them, and keeps a scratch folder to compare with afterwards. A scene writes
 * the input and an earlier output when constructed, then a test runs the pass and calls the check
 * that fits its end. The checks compare the disk with copies held in memory, so those copies must
 * follow each change made to the input.
 */
#include "tests/robustness/fault_check.hpp"

#include <gtest/gtest.h>

#include <set>

#include "runtime/run_error.hpp"

namespace kalvenor::robustness {

std::string at_byte(std::string_view what, std::uint64_t offset) {
    return std::string(what) + " at byte " + std::to_string(offset);
}

std::string run_pass(const fs::path& input, const CorrectionMatrix& matrix,
                     const CorrectionOptions& options) {
    // Only RunError becomes text; an exception of another type passes through to the calling test.
    try {
        const CorrectionOutcome outcome = correct_bin_file(input, matrix, options);
        switch (outcome.kind) {
            case CorrectionOutcome::Kind::Corrected:
                return std::string(kCorrected);
            case CorrectionOutcome::Kind::IncompleteDiscGroup:
                return at_byte(kIncomplete, outcome.group_offset);
            case CorrectionOutcome::Kind::UnsupportedVersion:
                return "unsupported version " + std::to_string(outcome.version);
        }
        return "unknown outcome";
    } catch (const RunError& e) {
        // Tests whether an offset is present, not its value, so an error at byte 0 still names it.
        return e.offset ? at_byte(e.what(), *e.offset) : std::string(e.what());
    }
}

float times_cell(float dose, int row, int column) {
    return test::times_cell(dose, distinct_matrix(), row, column);
}

test::FilePair disc_file(BinRecordLayout layout, int discs, std::int32_t points) {
    test::FilePair file(layout);
    for (int d = 0; d < discs; ++d) {
        // Gives each disc its own key: disc 47 is run 1, position 48, and disc 48 is run 2,
        // position 1.
        const demo::RecordSpec key{.run = 1 + d / 48, .set = 1, .position = 1 + d % 48};
        const auto grain = [&](std::int32_t g, std::int32_t x, std::int32_t y, int row,
                               int column) {
            demo::RecordSpec spec = key;
            spec.grain = g;
            // The shift moves all five grains of a disc alike, so their spacing, and with it the
            // expected cells, stays the same.
            spec.x = x + 10 * d;
            spec.y = y;
            spec.dose = 2.0f + static_cast<float>(g);
            spec.point_count = 3;
            file.add(spec, times_cell(spec.dose, row, column));
        };
        // Columns grow with x and rows grow as y falls, 64 cells for 400 units, so grain 55 at the
        // centre falls midway, at 59, 59.
        grain(1, 100, 500, 27, 27);
        grain(10, 500, 500, 27, 91);
        grain(55, 300, 300, 59, 59);
        grain(91, 100, 100, 91, 27);
        grain(100, 500, 100, 91, 91);
        demo::RecordSpec whole = key;
        whole.point_count = points;
        // Added without a corrected dose, since this record is expected to come out unchanged.
        file.add(whole);
    }
    return file;
}

// The initializers rely on the members' declaration order: the input path needs the folder, and
// the output path needs the input path.
PassScene::PassScene(BinRecordLayout layout, const Bytes& input)
    : input_(dir_ / "in.bin"),
      output_(corrected_file_path(input_, layout)),
      input_bytes_(input),
      earlier_(test::text_bytes("a file corrected in an earlier run")) {
    test::write_file(input_, input_bytes_);
    test::write_file(output_, earlier_);
}

std::string PassScene::run(const CorrectionOptions& options) const {
    return run_pass(input_, distinct_matrix(), options);
}

void PassScene::cut_input(std::uint64_t size) {
    fs::resize_file(input_, size);
    // The copy in memory is cut as well, or the later checks would report a changed input.
    input_bytes_.resize(size);
}

void PassScene::restore_earlier_output() const {
    test::write_file(output_, earlier_);
}

void PassScene::expect_untouched() const {
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{input_.filename().string(), output_.filename().string()}));
    // EXPECT_TRUE on the comparison keeps a failure from printing the whole contents of both
    // files.
    EXPECT_TRUE(test::read_file(input_) == input_bytes_) << "the input changed";
    EXPECT_TRUE(test::read_file(output_) == earlier_) << "the earlier output changed";
}

void PassScene::expect_corrected(const Bytes& corrected) const {
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{input_.filename().string(), output_.filename().string()}));
    EXPECT_TRUE(test::read_file(input_) == input_bytes_) << "the input changed";
    EXPECT_TRUE(test::read_file(output_) == corrected) << "the output is not the corrected file";
}

}  // namespace kalvenor::robustness
