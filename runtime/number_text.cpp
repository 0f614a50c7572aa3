#include "runtime/number_text.hpp"

#include <charconv>

namespace kalvenor {

namespace {

template <class T>
std::string shortest(T value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

}  // namespace

std::string shortest_text(double value) {
    return shortest(value);
}

std::string shortest_text(float value) {
    return shortest(value);
}

}  // namespace kalvenor
