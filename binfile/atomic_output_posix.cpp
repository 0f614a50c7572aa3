#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "binfile/temporary_name.hpp"
#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

constexpr int kCreateAttempts = 100;

// Hidden temporary files are locked while their output lives, so that a later pass
// can tell the leftovers of a killed one from the files of a pass still running.
// Open-file-description locks: unlike the older record locks they also keep apart
// two outputs of one process.
#if defined(F_OFD_SETLK) && !defined(__EMSCRIPTEN__)
constexpr bool kLocking = true;
bool lock(int fd, short type, int command) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    int result = 0;
    do {
        result = ::fcntl(fd, command, &whole);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}
// Waits while a pass that is cleaning up looks at the file.
bool lock_for_writing(int fd) {
    return lock(fd, F_WRLCK, F_OFD_SETLKW);
}
// Fails at once when an output holds the file (or the file system takes no locks).
bool lock_if_free(int fd) {
    return lock(fd, F_RDLCK, F_OFD_SETLK);
}
#else
// (Node's file system, under which the WebAssembly build's tests run, takes no locks.)
constexpr bool kLocking = false;
bool lock_for_writing(int) {
    return false;
}
bool lock_if_free(int) {
    return false;
}
#endif

[[noreturn]] void cannot_create(const std::filesystem::path& target, std::string_view reason) {
    fail(FailureCode::CannotCreate, msg::cannot_create_file(path_text(target), reason));
}

[[noreturn]] void cannot_create(const std::filesystem::path& target, int error_number) {
    cannot_create(target, system_reason(error_number));
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A hidden name beside the target that no file has yet.
template <class Create>
std::filesystem::path claim_temporary_name(const std::filesystem::path& target, Create create) {
    std::mt19937_64 engine(std::random_device{}());
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::filesystem::path candidate = temporary_name_beside(target, engine);
        if (create(candidate)) return candidate;
        if (errno != EEXIST) cannot_create(target, errno);
    }
    cannot_create(target, EEXIST);
}

bool kept(const struct stat& file, std::span<const FileIdentity> keep) {
    const FileIdentity identity{static_cast<std::uint64_t>(file.st_dev),
                                static_cast<std::uint64_t>(file.st_ino)};
    return std::find(keep.begin(), keep.end(), identity) != keep.end();
}

// Removes the hidden temporary files in `folder` that no live output holds: the
// leftovers of a pass that was killed before it could remove its own. Where the
// file system takes no locks, every file looks held and stays. Whatever cannot be
// looked at or removed stays too; it is only a leftover. So do the files in `keep`,
// whatever they are named: the inputs of the call.
void remove_abandoned_temporaries(const std::filesystem::path& folder,
                                  std::span<const FileIdentity> keep) {
    if (!kLocking) return;
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return;
    const UniqueFd dir(folder_fd);
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!is_temporary_name(name)) continue;
        // Only plain files are opened: never a device, a pipe or what a link leads to.
        struct stat named {};
        const auto look = [&] {
            return ::fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(named.st_mode);
        };
        if (!look()) continue;
        const int fd =
            ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        const UniqueFd file(fd);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !same_file(opened, named) || kept(opened, keep) ||
            !lock_if_free(fd)) {
            continue;
        }
        // Still under that name (not removed by another pass and the name taken anew)?
        if (!look() || !same_file(opened, named)) continue;
        ::unlinkat(dir.get(), name.c_str(), 0);
    }
}

// Makes the file's bytes durable; false when the system reports that it could not.
// Files that cannot be flushed at all (EINVAL and the like) count as flushed.
bool flush_file(int fd) {
    int result = 0;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
}

// Makes the folder's entries durable, the name just given included. A folder that
// cannot be opened or flushed (a file system that has no such flush) is left to
// the system; a failure to write it out is an error.
void flush_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const UniqueFd dir(fd);
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT)) {
        fail(FailureCode::WriteError, msg::kStreamWriteError);
    }
}

}  // namespace

AtomicOutput::AtomicOutput(std::filesystem::path target, std::optional<FileIdentity> input,
                           std::span<const FileIdentity> keep)
    : target_(std::move(target)), input_(input) {
    refuse_the_input();
    remove_leftovers(keep);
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

// Also before an unnamed file: one of those, too, leaves a named file behind when the
// program is killed between naming it and the rename.
void AtomicOutput::remove_leftovers(std::span<const FileIdentity> keep) const {
    std::vector<FileIdentity> leave(keep.begin(), keep.end());
    if (input_) leave.push_back(*input_);
    remove_abandoned_temporaries(folder_of(target_), leave);
}

void AtomicOutput::create_named_temporary() {
    // Like mkstemp, but with mode 0666; O_EXCL makes sure the name is ours alone.
    temporary_ = claim_temporary_name(target_, [this](const std::filesystem::path& candidate) {
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        UniqueFd file(fd);
        // Between the open and the lock another pass may have taken the new file for a
        // leftover and removed it: then the name no longer leads here, and another is
        // tried.
        if (lock_for_writing(fd)) {
            struct stat opened {
            }, named{};
            if (::fstat(fd, &opened) != 0 || ::lstat(candidate.c_str(), &named) != 0 ||
                !same_file(opened, named)) {
                errno = EEXIST;
                return false;
            }
        }
        fd_ = std::move(file);
        return true;
    });
}

AtomicOutput::~AtomicOutput() {
    writeback_.stop();
    if (committed_) return;
    // Removed while still locked, so that no other pass takes it for a leftover first.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    fd_.reset();  // an unnamed file goes with its descriptor
}

void AtomicOutput::refuse_the_input() const {
    if (input_ && identity_of(target_) == input_) cannot_create(target_, kItIsTheInput);
}

void AtomicOutput::write(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(fd_.get(), p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) fail(FailureCode::WriteError, msg::kStreamWriteError);
        p += put;
        n -= static_cast<std::size_t>(put);
        written_ += static_cast<std::uint64_t>(put);
    }
    writeback_.written(fd_.get(), written_);
}

void AtomicOutput::commit() {
    refuse_the_input();
    // The bytes reach the disc before the file takes the target's name, so that
    // after a power cut the target holds either the earlier file or the whole new one.
    // (A delayed write that failed shows here, as it would on close.)
    writeback_.stop();
    if (!flush_file(fd_.get())) fail(FailureCode::WriteError, msg::kStreamWriteError);
    if (temporary_.empty()) {
        // An unnamed file gets a hidden name first: a link cannot replace a file, a
        // rename can, and does so in one step. Locked first, as hidden files are.
        lock_for_writing(fd_.get());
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
    // Renamed while still open and locked; closing after the flush above can no
    // longer lose a byte.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) cannot_create(target_, errno);
    committed_ = true;
    fd_.reset();
    // The new name, too, must survive a power cut: the folder is flushed after it.
    flush_folder(folder_of(target_));
}

}  // namespace kalvenor
