#include "tools/streamed_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace kalvenor::tools {

namespace {

// The temporary file an interrupt removes. A signal handler may only make
// async-signal-safe calls, so the path waits in a fixed buffer.
char g_interrupt_path[4096];
volatile std::sig_atomic_t g_interrupt_armed = 0;

extern "C" void remove_and_end(int signal_number) {
    if (g_interrupt_armed) ::unlink(g_interrupt_path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void arm_interrupt(const std::filesystem::path& temporary) {
    g_interrupt_armed = 0;
    const std::string& p = temporary.native();
    if (p.size() >= sizeof g_interrupt_path) return;
    std::memcpy(g_interrupt_path, p.c_str(), p.size() + 1);
    g_interrupt_armed = 1;
}

}  // namespace

void StreamedFile::remove_on_interrupt() {
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, remove_and_end);
}

StreamedFile::StreamedFile(std::filesystem::path path, std::size_t buffer_size)
    : path_(std::move(path)), buffer_(buffer_size) {
    temporary_ = path_;
    temporary_ += ".partial-" + std::to_string(::getpid());
    // O_EXCL: never write into a file someone else owns; 0666 lets umask decide.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) fail("cannot create", errno);
    arm_interrupt(temporary_);
}

StreamedFile::~StreamedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
        g_interrupt_armed = 0;
    }
}

void StreamedFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (used_ == buffer_.size()) flush();
        const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        written_ += n;
        bytes = bytes.subspan(n);
    }
}

void StreamedFile::flush() {
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot write", errno);
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
}

void StreamedFile::commit() {
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temporary_.c_str());
        g_interrupt_armed = 0;
        fail("cannot write", e);
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary_.c_str());
        g_interrupt_armed = 0;
        fail("cannot create", e);
    }
    g_interrupt_armed = 0;
}

void StreamedFile::fail(const std::string& what, int error_number) const {
    throw std::runtime_error(what + " " + path_.string() + ": " + std::strerror(error_number));
}

}  // namespace kalvenor::tools
