// An input that another program changes while the pass reads it: it grows, it is
// cut short, or another file is renamed over it. The pass reads the file it opened
// up to the size it had then; it must end with the corrected copy of exactly that,
// or with "Stream read error" and no output, and never crash. The changes are made
// from the pass's progress report, so they fall between its reads: the file is
// larger than the pass's buffer, and the first report comes after a few MiB.

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/run_error.hpp"
#include "tests/robustness/fault_check.hpp"

namespace kalvenor::robustness {
namespace {

constexpr BinRecordLayout kLayout = BinRecordLayout::Header507;

void append(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

// The message alone, without the offset it names.
std::string message_of(const std::string& ended) {
    return ended.substr(0, ended.find(" at byte "));
}

class ChangingInput : public ::testing::Test {
  protected:
    // 5 disc groups, each followed by 2 MB of data: about 10 MB in all. Built once.
    static const test::FilePair& file() {
        static const test::FilePair built = disc_file(kLayout, 5, 500'000);
        return built;
    }
    static const Bytes& input() { return file().input(); }
    static Bytes head(std::uint64_t n) {
        return Bytes(input().begin(), input().begin() + static_cast<long>(n));
    }

    // Runs the pass with `change` applied to the input once, at the first progress
    // report (or at the last one, when the pass has read everything).
    static std::string run_changing(PassScene& scene, const std::function<void()>& change,
                                    bool at_the_end = false) {
        bool changed = false;
        const std::string ended =
            scene.run(CorrectionOptions{.progress = [&](std::uint64_t done, std::uint64_t total) {
                if (!changed && (done == total) == at_the_end) {
                    change();
                    changed = true;
                }
            }});
        EXPECT_TRUE(changed) << "the pass gave no progress report to change the input at";
        return ended;
    }
};

TEST_F(ChangingInput, GrowingIsNotRead) {
    PassScene scene(kLayout, input());
    const Bytes more = disc_file(kLayout, 1, 7).input();
    EXPECT_EQ(run_changing(scene, [&] { append(scene.input(), more); }), kCorrected);
    Bytes grown = input();
    grown.insert(grown.end(), more.begin(), more.end());
    scene.input_now_holds(grown);
    scene.expect_corrected(file().expected());
}

TEST_F(ChangingInput, CutShortWhileRead) {
    // Cut at a quarter, at half and a byte short of the end, all past the first report.
    for (const std::uint64_t size : {input().size() / 4, input().size() / 2, input().size() - 1}) {
        SCOPED_TRACE(size);
        PassScene scene(kLayout, input());
        const std::string ended =
            run_changing(scene, [&] { fs::resize_file(scene.input(), size); });
        EXPECT_EQ(message_of(ended), msg::kStreamReadError) << ended;
        scene.input_now_holds(head(size));
        scene.expect_untouched();
    }
}

TEST_F(ChangingInput, CutShortOnceReadIsNoFault) {
    PassScene scene(kLayout, input());
    EXPECT_EQ(run_changing(
                  scene, [&] { fs::resize_file(scene.input(), input().size() / 2); }, true),
              kCorrected);
    scene.input_now_holds(head(input().size() / 2));
    scene.expect_corrected(file().expected());
}

TEST_F(ChangingInput, AnotherFileRenamedOverIt) {
    // The pass goes on reading the file it opened.
    PassScene scene(kLayout, input());
    const Bytes other = disc_file(kLayout, 2, 9).input();
    const fs::path other_path = scene.folder() / "other.binx";
    test::write_file(other_path, other);
    EXPECT_EQ(run_changing(scene, [&] { fs::rename(other_path, scene.input()); }), kCorrected);
    scene.input_now_holds(other);
    scene.expect_corrected(file().expected());
}

}  // namespace
}  // namespace kalvenor::robustness
