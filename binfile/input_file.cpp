/*
 * Opens a file once and serves reads at given offsets. Handle, size and identity come from a
 * single open, so they describe the same file, and the object keeps no read position between
 * calls.
 */
#include "binfile/input_file.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include "runtime/positioned_read.hpp"
#include "runtime/run_error.hpp"
#include "runtime/system_path.hpp"

namespace kalvenor {

InputFile::InputFile(const std::filesystem::path& path) {
    ReadOnlyFile file = open_read_only(path);
    fd_ = std::move(file.fd);
    size_ = file.size;
    identity_ = file.identity;
    advise_sequential(fd_.get());
}

void InputFile::read_exact(std::uint64_t offset, void* destination, std::size_t n) const {
    auto* p = static_cast<unsigned char*>(destination);
    while (n > 0) {
        const std::ptrdiff_t got = read_at(fd_.get(), p, n, offset);
        // An interrupted read is repeated from the same place; 0 bytes means the file ended too
        // early and fails like an error.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) fail(FailureCode::ReadError, msg::kStreamReadError);
        p += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

std::filesystem::path absolute_input_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = system_path(path, error);
    // Tested before the error code, so an empty path is reported with ENOENT whatever system_path
    // made of it.
    if (path.empty()) fail_cannot_open(path, ENOENT);
    if (error) fail_cannot_open(path, error.value());
    return absolute;
}

}  // namespace kalvenor
