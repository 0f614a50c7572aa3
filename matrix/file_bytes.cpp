#include "matrix/file_bytes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

class ReadOnlyFile {
  public:
    // Opened without waiting, so that a named pipe nobody writes to reads as empty
    // instead of blocking for ever; reads wait as usual afterwards.
    explicit ReadOnlyFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

  private:
    int fd_;
};

// The path as the message shows it: absolute, with symbolic links left as given.
std::string shown_path(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).string();
}

[[noreturn]] void cannot_open(const std::filesystem::path& path, int error_number) {
    fail(msg::cannot_open_file(shown_path(path), system_reason(error_number)));
}

}  // namespace

std::string read_file_bytes(const std::filesystem::path& path) {
    const ReadOnlyFile file(path);
    if (!file.is_open()) cannot_open(path, errno);

    std::string bytes;
    constexpr std::size_t kChunk = 1 << 20;
    for (;;) {
        const std::size_t old_size = bytes.size();
        bytes.resize(old_size + kChunk);
        const ssize_t got = ::read(file.descriptor(), bytes.data() + old_size, kChunk);
        if (got < 0) {
            if (errno == EINTR) {
                bytes.resize(old_size);
                continue;
            }
            cannot_open(path, errno);
        }
        bytes.resize(old_size + static_cast<std::size_t>(got));
        if (got == 0) return bytes;
    }
}

}  // namespace kalvenor
