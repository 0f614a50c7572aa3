#include "stats/delimited_line.hpp"

#include <algorithm>

namespace kalvenor {

namespace {
// Bytes of multi-byte UTF-8 characters are all 0x80 or above, so only characters
// below 128 can call for quotes, as intended.
bool needs_quotes(const std::string& item) {
    return std::any_of(item.begin(), item.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 32 || c == '"' || c == ',';
    });
}
}  // namespace

std::string JoinDelimited(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) line += ',';
        const std::string& item = items[i];
        if (!needs_quotes(item)) {
            line += item;
            continue;
        }
        line += '"';
        for (char c : item) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

}  // namespace kalvenor
