/*
 * Converts text between UTF-8 and UTF-16 with two system calls each way: the first, given no
 * buffer, returns the length, and the second fills a string of that size. Those calls take int
 * lengths, so longer input throws.
 */
#include <windows.h>

#include <climits>
#include <stdexcept>

#include "runtime/wide_text.hpp"

namespace kalvenor {

namespace {

int checked_length(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("Text too long");
    return static_cast<int>(size);
}

}  // namespace

std::wstring wide_from_utf8(std::string_view utf8) {
    // A length of zero is an error to the system call, so empty text returns early.
    if (utf8.empty()) return {};
    const int in = checked_length(utf8.size());
    const int out = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(out), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, wide.data(), out);
    return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int in = checked_length(wide.size());
    const int out = WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(out), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, utf8.data(), out, nullptr, nullptr);
    return utf8;
}

}  // namespace kalvenor
