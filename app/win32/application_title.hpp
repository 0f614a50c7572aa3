#pragma once

#include <string>

namespace kalvenor::app::win32 {

// The application's title from this program's file, by the title rule, with the
// system's lower case ("C:\Tools\Kalvenor.App.exe" gives "Kalvenor").
std::string application_title();

}  // namespace kalvenor::app::win32
