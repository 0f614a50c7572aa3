#include <windows.h>

#include "cli/terminal.hpp"

namespace kalvenor::cli {

// A console takes the bar's control sequences once asked to (Windows 10 and later);
// one that cannot be asked gets no bar. A redirected stderr is no console.
bool stderr_is_terminal() {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (err == INVALID_HANDLE_VALUE || ::GetConsoleMode(err, &mode) == 0) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    return ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool console_is_own() {
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1;
}

void wait_for_key() {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (in == INVALID_HANDLE_VALUE || ::GetConsoleMode(in, &mode) == 0) return;
    ::FlushConsoleInputBuffer(in);
    INPUT_RECORD record{};
    DWORD read = 0;
    while (::ReadConsoleInputW(in, &record, 1, &read) != 0 && read == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}

int stderr_columns(int fallback) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info) == 0) {
        return fallback;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : fallback;
}

}  // namespace kalvenor::cli
