#pragma once
// UTF-8, the program's text, to and from UTF-16, the Windows API's (Windows only).

#include <string>
#include <string_view>

namespace kalvenor {

// Ill-formed sequences become U+FFFD.
std::wstring wide_from_utf8(std::string_view utf8);
std::string utf8_from_wide(std::wstring_view wide);

}  // namespace kalvenor
