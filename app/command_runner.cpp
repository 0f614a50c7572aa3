#include "app/command_runner.hpp"

#include <exception>

#include "runtime/run_error.hpp"

namespace kalvenor::app {

void run_command(WindowServices& services, QWidget* parent, const QString& caption,
                 const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        // Nothing may leave a click handler into Qt's event loop.
        services.showError(parent, caption,
                           QString::fromStdString(with_closing_full_stop(error.what())));
    }
}

}  // namespace kalvenor::app
