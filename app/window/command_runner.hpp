#pragma once

#include <functional>
#include <string_view>

#include "app/window/window_services.hpp"

namespace kalvenor::app {

// Runs one command of the window. An error that escapes it (a RunError, or any other
// exception) ends the command and is shown in the default error box: `caption`, and
// the message with a closing full stop where it needs one. The window goes on.
void run_command(WindowServices& services, std::string_view caption,
                 const std::function<void()>& command);

}  // namespace kalvenor::app
