#include <fcntl.h>
#include <io.h>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
#include <cstdio>

#include "cli/program_arguments.hpp"
#include "runtime/wide_text.hpp"

namespace kalvenor::cli {

namespace {

// The console's output code page before the program set UTF-8; 0 while it was not
// changed. Process-wide, and one place: a Ctrl-C outside a correction ends the
// program from the console's handler thread, and a correction's guard ends it with
// ExitProcess, where no destructor runs.
std::atomic<UINT> code_page_before{0};

// Runs before the system's own handler, which then ends the program as usual.
BOOL WINAPI restore_on_console_event(DWORD) {
    restore_console_code_page();
    return FALSE;
}

}  // namespace

void restore_console_code_page() {
    const UINT before = code_page_before.exchange(0);
    if (before != 0) ::SetConsoleOutputCP(before);
}

ProgramArguments::ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i)
            text_.push_back(utf8_from_wide(wide[i]));
        ::LocalFree(wide);
    } else {
        text_.assign(argv, argv + argc);  // as the C library gave them
    }
    for (std::string& s : text_)
        pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
    // Lines end in LF as everywhere, also in a file or a pipe: the C library would
    // write CR LF for each; a console takes either.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // Only a console needs telling; a file or a pipe takes the bytes as they are.
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ||
        ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0) {
        const UINT before = ::GetConsoleOutputCP();
        if (before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8) != 0) {
            code_page_before = before;
            ::SetConsoleCtrlHandler(restore_on_console_event, TRUE);
        }
    }
}

ProgramArguments::~ProgramArguments() {
    restore_console_code_page();
    ::SetConsoleCtrlHandler(restore_on_console_event, FALSE);
}

}  // namespace kalvenor::cli
