#pragma once

#include <string>
#include <string_view>

namespace kalvenor::app::win32 {

// The application's title from this program's file, by the title rule, with the
// system's lower case.
std::string application_title();

// The same from a program file's full path ("C:\Tools\Kalvenor.App.exe" gives
// "Kalvenor"); either slash ends a folder.
std::string title_from_program_path(std::wstring_view path);

}  // namespace kalvenor::app::win32
