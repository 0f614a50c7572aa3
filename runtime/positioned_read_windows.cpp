#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "runtime/positioned_read.hpp"
#include "runtime/windows_error.hpp"

namespace kalvenor {

namespace {
// ReadFile counts in 32 bits; larger requests are read in turns by the caller.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
}  // namespace

std::ptrdiff_t read_at(int fd, void* destination, std::size_t n, std::uint64_t offset) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (::ReadFile(handle, destination, static_cast<DWORD>(std::min(n, kMostAtOnce)), &got, &at) ==
        0) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        errno = errno_from_windows_error(error);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

// Windows takes this hint only as a flag at opening (FILE_FLAG_SEQUENTIAL_SCAN), and
// its cache reads ahead for a file read in order without it.
void advise_sequential(int) {}

}  // namespace kalvenor
