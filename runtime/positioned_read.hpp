#pragma once
// Reading a file at a given offset, the one place that differs between systems.

#include <cstddef>
#include <cstdint>

namespace kalvenor {

// Reads up to `n` bytes at `offset` of the open file `fd` into `destination`: the
// number read, 0 at the end of the file, -1 on failure (errno says why; EINTR when
// a signal cut the read short and it may be tried again).
std::ptrdiff_t read_at(int fd, void* destination, std::size_t n, std::uint64_t offset);

// Tells the system that `fd` will be read from its start to its end, so that it
// reads ahead. A hint: nothing fails when it is not taken.
void advise_sequential(int fd);

}  // namespace kalvenor
