// Feeds arbitrary data files to the correction pass, with and without statistics.
// The first byte holds flags (bit 0: statistics); the rest is the file. Besides
// crashes and sanitizer reports, a finding is any broken promise of the pass:
// a corrected file of another size than its input, the input changed, or anything
// but the input left in its folder after a refusal or a run-time error.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "binfile/correction_pass.hpp"
#include "runtime/run_error.hpp"

namespace fs = std::filesystem;

namespace {

// A folder of this process's own, removed again when the process ends normally
// (libFuzzer's runs and the replay of kept inputs both end through exit()).
class WorkFolder {
  public:
    WorkFolder() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = base / ("kalvenor-fuzz-" + std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const fs::path& work_folder() {
    static const WorkFolder folder;
    return folder.path();
}

const kalvenor::CorrectionMatrix& matrix() {
    static const kalvenor::CorrectionMatrix m = [] {
        kalvenor::CorrectionMatrix cells{};
        for (int r = 0; r < kalvenor::kMatrixSize; ++r) {
            for (int c = 0; c < kalvenor::kMatrixSize; ++c)
                cells[r][c] = 0.9 + 0.001 * ((r * 7 + c) % 200);
        }
        return cells;
    }();
    return m;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void check(bool promise) {
    if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const fs::path input = work_folder() / "input.bin";
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    kalvenor::CorrectionOptions options;
    options.statistics = (data[0] & 1) != 0;
    bool corrected = false;
    try {
        const kalvenor::CorrectionOutcome outcome =
            kalvenor::correct_bin_file(input, matrix(), options);
        if (outcome.kind == kalvenor::CorrectionOutcome::Kind::Corrected) {
            corrected = true;
            check(fs::file_size(outcome.output) == bytes.size());
            fs::remove(outcome.output);
        }
    } catch (const kalvenor::RunError&) {
    }
    check(contents(input) == bytes);
    if (!corrected) {
        // Nothing but the input may remain.
        for (const auto& entry : fs::directory_iterator(work_folder()))
            check(entry.path() == input);
    }
    return 0;
}
