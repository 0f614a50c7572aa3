#pragma once
// The texts with which the window and the command-line tool word what a
// correction pass did.

#include <cstdint>
#include <string>
#include <string_view>

namespace kalvenor::msg {

inline constexpr std::string_view kIncompleteDiscGroup =
    "Dose field corrected bin-file can only be generated if grain 1-100 are all measured";

// "Bin file Version  <n> is not supported" (two blanks after Version)
std::string unsupported_version(std::uint16_t version);

// "Dose field corrected bin-file <path> succesfully stored"
std::string corrected_file_stored(std::string_view output_path);

}  // namespace kalvenor::msg
