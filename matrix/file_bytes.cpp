#include "matrix/file_bytes.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "matrix/matrix_messages.hpp"
#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

std::string read_file_bytes(const std::filesystem::path& path, std::size_t limit) {
    const ReadOnlyFile file = open_read_only(path);

    // Read one byte past the limit, so that a file of exactly the limit is taken and
    // a larger one, or an endless device, is told apart.
    std::string bytes;
    constexpr std::size_t kChunk = 1 << 20;
    for (;;) {
        const std::size_t old_size = bytes.size();
        if (old_size > limit) fail(FailureCode::MatrixTooLarge, msg::matrix_file_too_large(path));
        const std::size_t want = std::min(kChunk, limit + 1 - old_size);
        bytes.resize(old_size + want);
        const ssize_t got = ::read(file.fd.get(), bytes.data() + old_size, want);
        if (got < 0) {
            bytes.resize(old_size);
            if (errno == EINTR) continue;
            fail_cannot_open(path, errno);
        }
        bytes.resize(old_size + static_cast<std::size_t>(got));
        if (got == 0) return bytes;
    }
}

}  // namespace kalvenor
