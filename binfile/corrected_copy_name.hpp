#pragma once
// Whether a data file's name says it is already a corrected copy. Correcting such a
// file again multiplies every dose a second time, so every shell asks before it does.

#include <string_view>

namespace kalvenor {

// The corrected copy's suffix, before the extension.
inline constexpr std::string_view kCorrectedCopySuffix = "_UniCorr";

// True when the last component of `file` (a path or a bare name, as text), without
// its extension (from its last dot), ends in "_UniCorr" in any case: "a_UniCorr.binx",
// "A_UNICORR.bin", "run_unicorr" (no extension). Both slashes end a folder's name,
// since a name chosen on one system may be checked on another.
bool named_like_corrected_copy(std::string_view file);

}  // namespace kalvenor
