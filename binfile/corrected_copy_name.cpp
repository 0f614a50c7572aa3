#include "binfile/corrected_copy_name.hpp"

#include <algorithm>
#include <cctype>

namespace kalvenor {

bool named_like_corrected_copy(std::string_view file) {
    const std::size_t separator = file.find_last_of("/\\");
    std::string_view name = separator == std::string_view::npos ? file : file.substr(separator + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    if (name.size() < kCorrectedCopySuffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - kCorrectedCopySuffix.size());
    // ASCII case folding only: the suffix is ASCII, and bytes of other characters
    // never fold onto its letters.
    return std::equal(tail.begin(), tail.end(), kCorrectedCopySuffix.begin(),
                      kCorrectedCopySuffix.end(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace kalvenor
