/*
 * Range-checked reads, with the version word built low byte first: bytes 04 01 give 0x0104.
 */
#include "binfile/byte_source.hpp"

#include <cstring>

#include "runtime/run_error.hpp"

namespace kalvenor {

std::uint16_t read_version(const ByteSource& source) {
    std::uint8_t bytes[2];
    if (source.size() < sizeof bytes) fail(FailureCode::ReadError, msg::kStreamReadError);
    source.read_exact(0, bytes, sizeof bytes);
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void MemorySource::read_exact(std::uint64_t offset, void* destination, std::size_t n) const {
    // Subtracting cannot wrap once offset is within size: of 10 bytes, offset 8 leaves 2, so n = 3
    // fails.
    if (offset > bytes_.size() || bytes_.size() - offset < n)
        fail(FailureCode::ReadError, msg::kStreamReadError);
    if (n > 0) std::memcpy(destination, bytes_.data() + offset, n);
}

}  // namespace kalvenor
