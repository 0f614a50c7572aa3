/*
 * Opens a file once and asks the descriptor, not the path again, for type, size and identity, so
 * they describe the file opened even if the path is renamed meanwhile. identity_of asks by path
 * and opens nothing, so it needs no read permission on the file itself.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

ReadOnlyFile open_read_only(const std::filesystem::path& path) {
    if (path.empty()) fail_cannot_open(path, ENOENT);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail_cannot_open(path, errno);
    // UniqueFd takes the descriptor before the checks below, which may throw.
    ReadOnlyFile file{.fd = UniqueFd(fd)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail_cannot_open(path, errno);
    // A folder opens for reading on POSIX systems, but it is no file to read.
    if (S_ISDIR(st.st_mode)) fail_cannot_open(path, EISDIR);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // st_size is signed: a negative value cast directly would become a huge size.
    file.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    file.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return file;
}

}  // namespace kalvenor
