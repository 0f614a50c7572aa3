/*
 * Hands each offset straight to pread, so reads neither use nor move the descriptor's own file
 * position.
 */
#include <fcntl.h>
#include <unistd.h>

#include "runtime/positioned_read.hpp"

namespace kalvenor {

std::ptrdiff_t read_at(int fd, void* destination, std::size_t n, std::uint64_t offset) {
    return ::pread(fd, destination, n, static_cast<off_t>(offset));
}

void advise_sequential(int fd) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace kalvenor
