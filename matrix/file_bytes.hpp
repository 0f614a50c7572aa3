#pragma once
// Reads a whole file into memory through a handle that is closed on every path.

#include <filesystem>
#include <string>

namespace kalvenor {

// The file's bytes. A file that cannot be opened or read (missing, no access, a
// folder) fails with "Cannot open file \"<absolute path>\". <system reason>".
std::string read_file_bytes(const std::filesystem::path& path);

}  // namespace kalvenor
