#pragma once
// Paths and UTF-8 text. Every name the programs take from a command line or show in
// a message is UTF-8; a path made from or shown as narrow text must say so, or a
// system whose paths are UTF-16 (Windows) reads the bytes in its old code page and
// "été" turns into "Ã©tÃ©".

#include <filesystem>
#include <string>
#include <string_view>

namespace kalvenor {

// The path as UTF-8 text.
std::string path_text(const std::filesystem::path& path);

// The path named by the UTF-8 text `text`.
std::filesystem::path text_path(std::string_view text);

}  // namespace kalvenor
