#pragma once
// What the fault-injection tests share: a pass's end as one comparable line of
// text, and a folder holding an input beside an earlier corrected file with the
// checks that a pass left both as they should be.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "binfile/correction_pass.hpp"
#include "binfile/record_layout.hpp"
#include "matrix/correction_matrix.hpp"
#include "tests/support/distinct_matrix.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/other_user.hpp"

namespace kalvenor::robustness {

using test::Bytes;
using test::distinct_matrix;
using test::in_child;
namespace fs = std::filesystem;

// How a pass ended, as a line that compares and prints well: "corrected",
// "incomplete disc group at byte N", or a run-time error's message followed by
// " at byte N" when the error names an offset.
inline constexpr std::string_view kCorrected = "corrected";
inline constexpr std::string_view kIncomplete = "incomplete disc group";
std::string at_byte(std::string_view what, std::uint64_t offset);

std::string run_pass(const fs::path& input, const CorrectionMatrix& matrix,
                     const CorrectionOptions& options = {});

// The dose corrected with the distinct matrix's cell.
float times_cell(float dose, int row, int column);

// A valid file: `discs` disc groups on the worked square grid (corners 400 apart),
// each a little further along x and followed by a whole-disc record of `points`
// values.
test::FilePair disc_file(BinRecordLayout layout, int discs, std::int32_t points);

// A scratch folder with the file to correct and, at its output path, a file from an
// earlier run that no failed pass may touch.
class PassScene {
  public:
    PassScene(BinRecordLayout layout, const Bytes& input);

    const fs::path& input() const { return input_; }
    const fs::path& output() const { return output_; }
    const fs::path& folder() const { return dir_.path(); }

    std::string run(const CorrectionOptions& options = {}) const;

    // Cuts the input file to its first `size` bytes.
    void cut_input(std::uint64_t size);
    // The test itself changed the input: from now on it should hold `bytes`.
    void input_now_holds(const Bytes& bytes) { input_bytes_ = bytes; }
    // Puts the earlier file back at the output path after a pass replaced it.
    void restore_earlier_output() const;

    // After a failed pass: the folder holds the input and the earlier output, both
    // byte for byte as they were, and nothing else (no temporary file).
    void expect_untouched() const;
    // After a completed pass: the input as it was, `corrected` at the output path,
    // nothing else.
    void expect_corrected(const Bytes& corrected) const;

  private:
    test::ScratchFolder dir_;
    fs::path input_;
    fs::path output_;
    Bytes input_bytes_;
    Bytes earlier_;
};

}  // namespace kalvenor::robustness
