#include "tests/robustness/fault_check.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <fstream>

#include "runtime/run_error.hpp"

namespace kalvenor::robustness {

Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string at_byte(std::string_view what, std::uint64_t offset) {
    return std::string(what) + " at byte " + std::to_string(offset);
}

std::string run_pass(const fs::path& input, const CorrectionMatrix& matrix,
                     const CorrectionOptions& options) {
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
        return e.offset ? at_byte(e.what(), *e.offset) : std::string(e.what());
    }
}

const CorrectionMatrix& distinct_matrix() {
    static const CorrectionMatrix matrix = [] {
        CorrectionMatrix m{};
        for (int r = 0; r < kMatrixSize; ++r)
            for (int c = 0; c < kMatrixSize; ++c)
                m[r][c] = 1.0 + r / 1000.0 + c / 1e6;
        return m;
    }();
    return matrix;
}

float times_cell(float dose, int row, int column) {
    return static_cast<float>(static_cast<double>(dose) * distinct_matrix()[row][column]);
}

testing::FilePair disc_file(BinRecordLayout layout, int discs, std::int32_t points) {
    testing::FilePair file(layout);
    for (int d = 0; d < discs; ++d) {
        const tools::RecordSpec key{.run = 1 + d / 48, .set = 1, .position = 1 + d % 48};
        const auto grain = [&](std::int32_t g, std::int32_t x, std::int32_t y, int row,
                               int column) {
            tools::RecordSpec spec = key;
            spec.grain = g;
            spec.x = x + 10 * d;
            spec.y = y;
            spec.dose = 2.0f + static_cast<float>(g);
            spec.point_count = 3;
            file.add(spec, times_cell(spec.dose, row, column));
        };
        grain(1, 100, 500, 27, 27);
        grain(10, 500, 500, 27, 91);
        grain(55, 300, 300, 59, 59);
        grain(91, 100, 100, 91, 27);
        grain(100, 500, 100, 91, 91);
        tools::RecordSpec whole = key;
        whole.point_count = points;
        file.add(whole);
    }
    return file;
}

PassScene::PassScene(BinRecordLayout layout, const Bytes& input)
    : input_(dir_ / "in.bin"),
      output_(corrected_file_path(input_, layout)),
      input_bytes_(input),
      earlier_(testing::text_bytes("a file corrected in an earlier run")) {
    testing::write_file(input_, input_bytes_);
    testing::write_file(output_, earlier_);
}

std::string PassScene::run(const CorrectionOptions& options) const {
    return run_pass(input_, distinct_matrix(), options);
}

void PassScene::cut_input(std::uint64_t size) {
    fs::resize_file(input_, size);
    input_bytes_.resize(size);
}

void PassScene::restore_earlier_output() const {
    testing::write_file(output_, earlier_);
}

void PassScene::expect_untouched() const {
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{input_.filename().string(), output_.filename().string()}));
    EXPECT_TRUE(file_bytes(input_) == input_bytes_) << "the input changed";
    EXPECT_TRUE(file_bytes(output_) == earlier_) << "the earlier output changed";
}

void PassScene::expect_corrected(const Bytes& corrected) const {
    EXPECT_EQ(dir_.names(),
              (std::set<std::string>{input_.filename().string(), output_.filename().string()}));
    EXPECT_TRUE(file_bytes(input_) == input_bytes_) << "the input changed";
    EXPECT_TRUE(file_bytes(output_) == corrected) << "the output is not the corrected file";
}

std::string in_child(const std::function<std::string()>& body) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& e) {
            text = std::string("exception: ") + e.what();
        }
        const char* p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t put = ::write(pipe_ends[1], p, left);
            if (put <= 0) ::_exit(3);
            p += put;
            left -= static_cast<std::size_t>(put);
        }
        // Straight out: the test framework's state belongs to the parent.
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child ended with status " + std::to_string(status) + " after: " + text;
    }
    return text;
}

bool drop_privileges() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

}  // namespace kalvenor::robustness
