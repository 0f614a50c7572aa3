#pragma once
// Paths from and to the window's UTF-8 text, whatever the system's own encoding of
// file names (UTF-16 on Windows).

#include <filesystem>
#include <string>
#include <string_view>

namespace kalvenor::app {

std::filesystem::path path_from_utf8(std::string_view utf8);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace kalvenor::app
