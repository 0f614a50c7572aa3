#pragma once
// The texts of the Windows shell itself. The window's texts are in app/window_texts.hpp.

#include <string_view>

namespace kalvenor::app::win32::shell_text {

// The file dialog could not be shown (the system's dialog error code follows).
inline constexpr std::string_view kDialogFailed = "The file dialog failed, error code ";
// The window could not be made at start.
inline constexpr std::string_view kCannotCreateWindow = "The window could not be created";

}  // namespace kalvenor::app::win32::shell_text
