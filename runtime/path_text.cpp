/*
 * Copies UTF-8 code units one by one between char8_t and char strings, which don't convert into
 * each other.
 */
#include "runtime/path_text.hpp"

namespace kalvenor {

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path text_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace kalvenor
