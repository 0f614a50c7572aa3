/*
 * Reads the leading digits, then turns a lower-cased unit into a power-of-two shift: "1GiB" gives
 * a shift of 30.
 */
#include "demo/byte_size.hpp"

#include <cctype>
#include <charconv>
#include <string>

namespace kalvenor::demo {

std::optional<std::uint64_t> parse_byte_size(std::string_view text) {
    std::uint64_t value = 0;
    const auto [rest, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or leading space, and reports a number beyond 64 bits as an error.
    if (ec != std::errc{} || rest == text.data() || value == 0) return std::nullopt;

    std::string unit(rest, text.data() + text.size());
    for (char& c : unit)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int shift = 0;
    if (!unit.empty()) {
        const std::size_t prefix = std::string_view("kmgt").find(unit.front());
        if (prefix != std::string_view::npos) {
            shift = 10 * static_cast<int>(prefix + 1);
            unit.erase(0, 1);
            if (unit == "ib") unit.clear();
        }
    }
    if (!unit.empty() && unit != "b") return std::nullopt;
    // Tested before shifting, which would silently drop high bits: with "T" the largest value is
    // 2^24 - 1 = 16777215.
    if (value > (UINT64_MAX >> shift)) return std::nullopt;
    return value << shift;
}

}  // namespace kalvenor::demo
