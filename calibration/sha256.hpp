#pragma once
// SHA-256 (FIPS 180-4), to name in a matrix's header exactly which inputs made it.

#include <string>
#include <string_view>

namespace kalvenor::calibration {

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace kalvenor::calibration
