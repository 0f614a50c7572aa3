#include "app/window/title_rule.hpp"

namespace kalvenor::app {

namespace {

// The length of the UTF-8 character that `text` starts with; 1 for a stray byte.
std::size_t first_character_length(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

}  // namespace

std::string title_from_file_name(std::string_view file_name, const LowerCase& lower_case) {
    const std::string_view name = file_name.substr(0, file_name.find('.'));
    if (name.empty()) return {};
    const std::size_t first = first_character_length(name);
    return std::string(name.substr(0, first)) + lower_case(name.substr(first));
}

}  // namespace kalvenor::app
