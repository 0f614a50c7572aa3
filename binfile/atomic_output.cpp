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
constexpr std::string_view kItIsTheInput = "It is the input file";

std::string random_suffix(std::mt19937_64& engine) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string s(8, ' ');
    for (char& c : s)
        c = kChars[pick(engine)];
    return s;
}

[[noreturn]] void cannot_create(const std::filesystem::path& target, std::string_view reason) {
    fail(msg::cannot_create_file(target.string(), reason));
}

[[noreturn]] void cannot_create(const std::filesystem::path& target, int error_number) {
    cannot_create(target, system_reason(error_number));
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A hidden name beside the target that no file has yet: "." + name + random + ".tmp".
template <class Create>
std::filesystem::path claim_temporary_name(const std::filesystem::path& target, Create create) {
    const std::string name = target.filename().string().substr(0, kMaxNameStem);
    std::mt19937_64 engine(std::random_device{}());
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::filesystem::path candidate =
            folder_of(target) / ("." + name + "." + random_suffix(engine) + ".tmp");
        if (create(candidate)) return candidate;
        if (errno != EEXIST) cannot_create(target, errno);
    }
    cannot_create(target, EEXIST);
}

}  // namespace

AtomicOutput::AtomicOutput(std::filesystem::path target, std::optional<FileIdentity> input)
    : target_(std::move(target)), input_(input) {
    refuse_the_input();
    // A file already there that the user may not write stays protected, as it would be
    // if it were opened for writing; the rename alone would replace it.
    if (::access(target_.c_str(), W_OK) != 0 && errno != ENOENT) cannot_create(target_, errno);
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    // Mode 0666, so that the umask applies as it does to any new file.
    const int fd = ::open(folder_of(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        fd_ = UniqueFd(fd);
        return;
    }
    // File systems without unnamed files say so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) cannot_create(target_, errno);
#endif
    // (Node's file system, under which the WebAssembly build's tests run, has none.)
    create_named_temporary();
}

void AtomicOutput::create_named_temporary() {
    // Like mkstemp, but with mode 0666; O_EXCL makes sure the name is ours alone.
    temporary_ = claim_temporary_name(target_, [this](const std::filesystem::path& candidate) {
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) fd_ = UniqueFd(fd);
        return fd >= 0;
    });
}

AtomicOutput::~AtomicOutput() {
    if (committed_) return;
    fd_.reset();  // an unnamed file goes with its descriptor
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicOutput::refuse_the_input() const {
    if (input_ && identity_of(target_) == input_) cannot_create(target_, kItIsTheInput);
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
    refuse_the_input();
    if (temporary_.empty()) {
        // An unnamed file gets a hidden name first: a link cannot replace a file, a
        // rename can, and does so in one step.
        const std::string descriptor = "/proc/self/fd/" + std::to_string(fd_.get());
        temporary_ = claim_temporary_name(target_, [&](const std::filesystem::path& candidate) {
            if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, candidate.c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                return true;
            }
            // Without /proc, the descriptor itself can be linked by a privileged user.
            return errno == ENOENT &&
                   ::linkat(fd_.get(), "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0;
        });
    }
    if (!fd_.close()) fail(msg::kStreamWriteError);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) cannot_create(target_, errno);
    committed_ = true;
}

}  // namespace kalvenor
