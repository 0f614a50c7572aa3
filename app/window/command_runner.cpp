#include "app/window/command_runner.hpp"

#include <exception>

#include "runtime/run_error.hpp"

namespace kalvenor::app {

void run_command(WindowServices& services, std::string_view caption,
                 const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        // Nothing may leave a click handler into the toolkit's event loop.
        services.show_error(caption, with_closing_full_stop(error.what()));
    }
}

}  // namespace kalvenor::app
