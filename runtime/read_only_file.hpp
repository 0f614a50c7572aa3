#pragma once
// Opening a file for reading, the one way every input is opened: without waiting
// for a writer, refusing folders, and failing with "Cannot open file" built alike
// for every module.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "runtime/unique_fd.hpp"

namespace kalvenor {

// Which file a path leads to: two paths name the same file (through a symbolic
// link, a hard link or a bind mount) exactly when their identities are equal. The
// device and inode numbers on POSIX systems; on Windows the volume's serial number
// and the file's index on it (where stat() gives every file inode 0).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` leads to, links followed; empty when there is none.
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);

struct ReadOnlyFile {
    UniqueFd fd;
    std::uint64_t size = 0;  // at the moment it was opened; 0 for pipes
    FileIdentity identity;
};

// Opens `path` for reading, in binary mode, letting other programs read, write and
// remove it meanwhile. Opened without waiting, so that a named pipe nobody
// writes to does not block for ever; reads wait as usual afterwards. Fails with
// "Cannot open file \"<absolute path>\". <reason>", also for a folder.
ReadOnlyFile open_read_only(const std::filesystem::path& path);

// `path` as messages show it: made absolute as the system resolves it (system_path),
// symbolic links left as given.
std::string shown_path(const std::filesystem::path& path);

// The "Cannot open file" error for `path`, shown as above.
[[noreturn]] void fail_cannot_open(const std::filesystem::path& path, int error_number);

}  // namespace kalvenor
