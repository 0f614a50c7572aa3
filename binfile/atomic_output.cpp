#include "binfile/atomic_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

// Room for the prefix and the random suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxNameStem = 200;
constexpr int kCreateAttempts = 100;

std::string random_suffix(std::mt19937_64& engine) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string s(8, ' ');
    for (char& c : s)
        c = kChars[pick(engine)];
    return s;
}

[[noreturn]] void cannot_create(const std::filesystem::path& target, int error_number) {
    fail(msg::cannot_create_file(target.string(), system_reason(error_number)));
}

}  // namespace

AtomicOutput::AtomicOutput(std::filesystem::path target) : target_(std::move(target)) {
    // A file already there that the user may not write stays protected, as it would be
    // if it were opened for writing; the rename alone would replace it.
    if (::access(target_.c_str(), W_OK) != 0 && errno != ENOENT) cannot_create(target_, errno);
    const std::string name = target_.filename().string().substr(0, kMaxNameStem);
    std::mt19937_64 engine(std::random_device{}());
    // Like mkstemp, but created with mode 0666 so that the umask applies as it does to
    // any new file; O_EXCL makes sure the name is ours alone.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::filesystem::path candidate =
            target_.parent_path() / ("." + name + "." + random_suffix(engine) + ".tmp");
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = UniqueFd(fd);
            temporary_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST) cannot_create(target_, errno);
    }
    cannot_create(target_, EEXIST);
}

AtomicOutput::~AtomicOutput() {
    if (committed_) return;
    fd_.reset();
    ::unlink(temporary_.c_str());
}

void AtomicOutput::write(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(fd_.get(), p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) fail(msg::kStreamWriteError);
        p += put;
        n -= static_cast<std::size_t>(put);
    }
}

void AtomicOutput::commit() {
    if (!fd_.close()) fail(msg::kStreamWriteError);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) cannot_create(target_, errno);
    committed_ = true;
}

}  // namespace kalvenor
