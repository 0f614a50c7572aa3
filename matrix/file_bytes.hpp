#pragma once
// Reads a whole file into memory, up to a limit that no correction matrix comes
// near (one is about 130 KB), so that choosing a data file or a device by mistake
// costs neither all of the memory nor for ever.

#include <cstddef>
#include <filesystem>
#include <string>

namespace kalvenor {

inline constexpr std::size_t kMaxMatrixFileBytes = std::size_t{64} << 20;

// The file's bytes. A file that cannot be opened or read (missing, no access, a
// folder) fails with "Cannot open file \"<absolute path>\". <system reason>"; one
// that holds more than `limit` bytes with "Cannot open file \"<absolute path>\".
// It holds more than 64 MiB, more than any correction matrix file".
std::string read_file_bytes(const std::filesystem::path& path,
                            std::size_t limit = kMaxMatrixFileBytes);

}  // namespace kalvenor
