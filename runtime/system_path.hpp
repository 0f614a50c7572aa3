#pragma once
// Paths as the file system resolves them. Two paths name one file when the system
// takes them to one file, which is not always when their texts are equal: Windows
// folds case, drops trailing dots and blanks and knows files by short (8.3) names
// too, and so do case-folding folders on Linux (FAT, exFAT, a casefold ext4 folder)
// in their own ways. Every output is named from the resolved path and every
// comparison of names that have no file yet goes through the folder's own rule.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace kalvenor {

// `path` made absolute as the system resolves it. On Windows in the system's own
// form: backslashes, "." and ".." resolved, trailing dots and blanks of the last
// name dropped and short names written out long; a "\\?\" path, which the system
// takes literally, is kept whole. Elsewhere the absolute path, symbolic links left
// as given. `error` is set when it cannot be worked out.
std::filesystem::path system_path(const std::filesystem::path& path, std::error_code& error);

// The name `name` (a single name, no separators) as the file system of the folder
// `folder` tells names apart: two names that lead to one file there give equal
// results. Folded where the file system folds case (and on Windows and FAT drops
// trailing dots and blanks), the name itself elsewhere.
std::filesystem::path folded_name(const std::filesystem::path& folder,
                                  const std::filesystem::path& name);

// On Windows, the base of a name that is a device's rather than a file's ("CON" for
// "CON.bin", "nul" for "nul.txt", as given); empty for every other name and on
// every other system.
std::optional<std::string> device_name_base(const std::filesystem::path& path);

}  // namespace kalvenor
