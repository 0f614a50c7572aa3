/*
 * Answers the terminal questions by asking the system about stderr; there is no own console, so
 * waiting for a key returns at once.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/terminal.hpp"

namespace kalvenor::cli {

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool console_is_own() {
    return false;
}

void wait_for_key() {}

int stderr_columns(int fallback) {
    winsize size{};
    // A terminal may report zero columns, which counts as unknown.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return fallback;
}

}  // namespace kalvenor::cli
