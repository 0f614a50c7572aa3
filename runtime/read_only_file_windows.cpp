#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "runtime/file_identity_windows.hpp"
#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"
#include "runtime/system_path.hpp"
#include "runtime/windows_error.hpp"

namespace kalvenor {

namespace {

// Other programs may go on reading, writing and even removing the file while it is
// read (as a reader's software appends to its files); a folder opens only with the
// backup flag, and is then told apart by its attributes.
HANDLE open_handle(const std::filesystem::path& path) {
    return ::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

FileIdentity identity_from(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileIdentity{
        .device = info.dwVolumeSerialNumber,
        .inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    // A device is no file (and opening a serial port may wait).
    if (path.empty() || device_name_base(path)) return std::nullopt;
    // Attributes only: a file another program holds without sharing still tells who it is.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    return identity_from(info);
}

ReadOnlyFile open_read_only(const std::filesystem::path& path) {
    if (path.empty()) fail_cannot_open(path, ENOENT);
    // CON.bin opens the console, not a file: refused by name before it is opened.
    if (const std::optional<std::string> device = device_name_base(path)) {
        fail(FailureCode::CannotOpen,
             msg::cannot_open_file(shown_path(path), msg::device_name(*device)));
    }
    const HANDLE handle = open_handle(path);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Another program holds it without letting others read (a spreadsheet).
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
            fail(FailureCode::CannotOpen,
                 msg::cannot_open_file(shown_path(path), msg::kHeldByAnotherProgram));
        }
        fail_cannot_open(path, errno_from_windows_error(error));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        fail_cannot_open(path, errno_from_windows_error(error));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(handle);
        fail_cannot_open(path, EISDIR);
    }
    // Binary mode: without it the C library would turn CR LF into LF as it reads.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        fail_cannot_open(path, EMFILE);
    }
    ReadOnlyFile file{.fd = UniqueFd(fd)};
    file.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    file.identity = identity_from(info);
    return file;
}

}  // namespace kalvenor
