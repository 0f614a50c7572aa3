#pragma once
// The names of an output's hidden temporary files: "." + the target's name + a mark,
// random letters or digits and an end, so that a leftover of a killed program is
// known for ours and nothing else is ever taken for one.

#include <filesystem>
#include <random>
#include <string_view>

namespace kalvenor {

// A fresh candidate name in the target's folder: ".<name>.kalvenor-XXXXXXXX.tmp".
std::filesystem::path temporary_name_beside(const std::filesystem::path& target,
                                            std::mt19937_64& engine);

// Whether `name` (a file name, UTF-8) is one that temporary_name_beside gives.
bool is_temporary_name(std::string_view name);

// The folder `target` is in ("." for a bare name).
std::filesystem::path folder_of(const std::filesystem::path& target);

}  // namespace kalvenor
