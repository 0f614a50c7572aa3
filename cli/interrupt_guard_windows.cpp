#include <windows.h>

#include <atomic>
#include <iostream>

#include "cli/interrupt_guard.hpp"
#include "cli/program_arguments.hpp"

namespace kalvenor::cli {

const std::string_view kStopHelp =
    "a correction stopped by Ctrl-C, Ctrl-Break or its console window closing ends the "
    "program as Ctrl-C does (status 0xC000013A, which cmd shows as -1073741510).";
const std::string_view kCorrectStopHelp =
    "after Ctrl-C or Ctrl-Break, or when the console window closes, the files not begun are "
    "named and the program ends as Ctrl-C does (status 0xC000013A).";

namespace {

// The exit status of a console program that Ctrl-C or Ctrl-Break ended.
constexpr UINT kEndedByControlC = 0xC000013A;
// How long a closing console window waits for the pass to leave its files tidy;
// Windows ends the program soon after the handler returns in any case.
constexpr DWORD kCloseWaitMs = 4000;

// The one process-wide note the console's handler (on a thread of its own) leaves:
// which event came, plus one; 0 while none did.
std::atomic<DWORD> noted_event{0};
// Set when the guard ends, so that a closing console's handler stops waiting.
HANDLE guard_ended = nullptr;

BOOL WINAPI note_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            noted_event = event + 1;
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            noted_event = event + 1;
            if (guard_ended != nullptr) ::WaitForSingleObject(guard_ended, kCloseWaitMs);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

InterruptGuard::InterruptGuard() {
    guard_ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(note_event, TRUE);
}

InterruptGuard::~InterruptGuard() {
    ::SetConsoleCtrlHandler(note_event, FALSE);
    if (guard_ended != nullptr) ::SetEvent(guard_ended);
    if (noted_event != 0) {
        // Ends as Ctrl-C would have ended the program, after what was printed is out.
        std::cout.flush();
        std::cerr.flush();
        restore_console_code_page();
        ::ExitProcess(kEndedByControlC);
    }
    if (guard_ended != nullptr) ::CloseHandle(guard_ended);
    guard_ended = nullptr;
}

void InterruptGuard::check() {
    if (interrupted()) throw Interrupted{};
}

bool InterruptGuard::interrupted() {
    return noted_event != 0;
}

}  // namespace kalvenor::cli
