/*
 * Overwrites control bytes one for one in a copy, so the length stays the same.
 */
#include "runtime/visible_text.hpp"

namespace kalvenor {

std::string visible_text(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = kControlStandIn;
    }
    return shown;
}

}  // namespace kalvenor
