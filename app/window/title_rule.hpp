#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kalvenor::app {

// The platform's lower-case form of a UTF-8 text.
using LowerCase = std::function<std::string(std::string_view)>;

// The application's title, the caption of its message boxes, from the program file's
// name without its folder: everything from its first full stop cut off, every letter
// after the first in lower case ("Kalvenor.App.exe" gives "Kalvenor").
std::string title_from_file_name(std::string_view file_name, const LowerCase& lower_case);

}  // namespace kalvenor::app
