#include "binfile/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
[[noreturn]] void cannot_open(const std::filesystem::path& path, int error_number) {
    fail(msg::cannot_open_file(path.string(), system_reason(error_number)));
}
}  // namespace

InputFile::InputFile(const std::filesystem::path& path) {
    // Opened without waiting: a named pipe with no writer would otherwise block here
    // for good. It then shows a size of 0 and fails like any file too short to read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) cannot_open(path, errno);
    fd_ = UniqueFd(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) cannot_open(path, errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A folder opens for reading on POSIX systems, but it is no file to read.
    if (S_ISDIR(st.st_mode)) cannot_open(path, EISDIR);
    size_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void InputFile::read_exact(std::uint64_t offset, void* destination, std::size_t n) const {
    auto* p = static_cast<unsigned char*>(destination);
    while (n > 0) {
        const ssize_t got = ::pread(fd_.get(), p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) fail(msg::kStreamReadError);
        p += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

std::uint16_t InputFile::version() const {
    std::uint8_t bytes[2];
    if (size_ < sizeof bytes) fail(msg::kStreamReadError);
    read_exact(0, bytes, sizeof bytes);
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::filesystem::path absolute_input_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (path.empty()) cannot_open(path, ENOENT);
    if (error) cannot_open(path, error.value());
    return absolute;
}

}  // namespace kalvenor
