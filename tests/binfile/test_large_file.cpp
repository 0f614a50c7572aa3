// A file over 2 GiB, built sparse, with a disc group that starts beyond 2 GiB.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "binfile/correction_pass.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::Bytes;

constexpr BinRecordLayout k507 = BinRecordLayout::Header507;

// Reads one slice, so that the output of over 2 GiB is never loaded whole. A failed or short read
// gives fewer bytes than asked, which makes the caller's comparison fail.
Bytes read_at(const std::filesystem::path& path, std::uint64_t offset, std::size_t n) {
    Bytes bytes(n);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t got = ::pread(fd, bytes.data(), n, static_cast<off_t>(offset));
    ::close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

// Gigabytes are written: in memory where the machine has room for them there.
std::filesystem::path roomy_folder() {
    std::error_code error;
    const std::filesystem::path shm = "/dev/shm";
    // With an error code passed, a machine without this folder falls through to the temporary one
    // instead of throwing.
    const auto space = std::filesystem::space(shm, error);
    // The 64-bit operand matters: 6 shifted left by 30 does not fit a 32-bit int.
    if (!error && space.available > (std::uint64_t{6} << 30)) return shm;
    return std::filesystem::temp_directory_path();
}

TEST(LargeFile, DiscGroupBeyondTwoGiB) {
    test::ScratchFolder dir(roomy_folder());
    // Two whole-disc records whose data blocks (left as holes) take the file past
    // 2 GiB, then a disc of the worked geometry.
    constexpr std::int32_t kPoints = 300'000'000;  // 1.2 GB each
    // The header states 300,000,000 points, but no data is built for them in memory.
    const Bytes big_header =
        demo::build_record(k507, RecordSpec{.grain = 0, .point_count = kPoints, .data_bytes = 0});
    test::FilePair tail(k507);
    // The four corners land on these four cells and the rest stay zero, so a dose multiplied by a
    // wrong cell would come out as 0.
    CorrectionMatrix m{};
    m[27][27] = 2.0;
    m[27][91] = 3.0;
    m[91][27] = 0.5;
    m[91][91] = 0.25;
    // The second argument is the dose expected afterwards: 10 times the factor 2.0 of cell
    // [27][27]. The lower y of grains 91 and 100 selects row 91, the higher x of grains 10 and 100
    // column 91.
    tail.add(RecordSpec{.grain = 1, .x = 100, .y = 500, .dose = 10.0f, .point_count = 2}, 20.0f);
    tail.add(RecordSpec{.grain = 10, .x = 500, .y = 500, .dose = 10.0f, .point_count = 2}, 30.0f);
    tail.add(RecordSpec{.grain = 91, .x = 100, .y = 100, .dose = 10.0f, .point_count = 2}, 5.0f);
    tail.add(RecordSpec{.grain = 100, .x = 500, .y = 100, .dose = 10.0f, .point_count = 2}, 2.5f);

    const auto input = dir / "large.binx";
    // 507 + 1,200,000,000 bytes, so the group starts at 2,400,001,014, past the 2,147,483,648
    // asserted below.
    const std::uint64_t record = big_header.size() + 4 * std::uint64_t{kPoints};
    const std::uint64_t group = 2 * record;
    ASSERT_GT(group, std::uint64_t{1} << 31);
    {
        const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Only the two headers are written. The ranges skipped between the writes read back as
        // zeros.
        for (const std::uint64_t at : {std::uint64_t{0}, record}) {
            ASSERT_EQ(::pwrite(fd, big_header.data(), big_header.size(), static_cast<off_t>(at)),
                      static_cast<ssize_t>(big_header.size()));
        }
        ASSERT_EQ(::pwrite(fd, tail.input().data(), tail.input().size(), static_cast<off_t>(group)),
                  static_cast<ssize_t>(tail.input().size()));
        ::close(fd);
    }

    const CorrectionOutcome outcome = correct_bin_file(input, m, CorrectionOptions{});
    ASSERT_EQ(outcome.kind, CorrectionOutcome::Kind::Corrected);
    EXPECT_EQ(std::filesystem::file_size(outcome.output), group + tail.input().size());
    EXPECT_EQ(read_at(outcome.output, 0, big_header.size()), big_header);
    // The last point of the first record, just before the second header: the hole must arrive as
    // zeros in the copy.
    EXPECT_EQ(read_at(outcome.output, record - 4, 4), Bytes(4, 0));
    // Checks both the place and the doses of the group: an offset cut to 32 bits anywhere on the
    // way would miss these bytes.
    EXPECT_EQ(read_at(outcome.output, group, tail.expected().size()), tail.expected());
}

}  // namespace
}  // namespace kalvenor
