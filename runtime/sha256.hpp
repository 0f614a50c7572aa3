#pragma once
// SHA-256 (FIPS 180-4) of bytes in memory, so that a matrix can name the exact file
// it was read from.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalvenor {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace kalvenor
