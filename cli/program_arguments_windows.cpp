#include <fcntl.h>
#include <io.h>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

#include "cli/program_arguments.hpp"
#include "runtime/wide_text.hpp"

namespace kalvenor::cli {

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
        if (before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8) != 0) console_code_page_ = before;
    }
}

ProgramArguments::~ProgramArguments() {
    if (console_code_page_ != 0) ::SetConsoleOutputCP(console_code_page_);
}

}  // namespace kalvenor::cli
