/*
 * Opens a log file named by an environment variable and appends escaped, tab-separated lines to
 * it. Without an open file, writing does nothing.
 */
#include "app/win32/window_log.hpp"

#include <stdlib.h>

#include <string>

namespace kalvenor::app::win32 {

namespace {
constexpr wchar_t kLogVariable[] = L"KALVENOR_TEST_WINDOW_LOG";
}

WindowLog WindowLog::from_environment() {
    WindowLog log;
    const wchar_t* path = _wgetenv(kLogVariable);
    // Binary mode keeps the line end a single LF, and a file that cannot be opened leaves the log
    // closed.
    if (path != nullptr && *path != L'\0') log.file_.reset(_wfopen(path, L"ab"));
    return log;
}

void WindowLog::write(std::initializer_list<std::string_view> fields) {
    if (!file_) return;
    std::string line;
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) line += '\t';
        first = false;
        // Escaping keeps one record on one line: the fields "a", "b<TAB>c" are written as a, a
        // real tab, then b\tc.
        for (const char c : field) {
            switch (c) {
                case '\\':
                    line += "\\\\";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                default:
                    line += c;
            }
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_.get());
    // Flushed so that a reader sees the line while the program still runs.
    std::fflush(file_.get());
}

}  // namespace kalvenor::app::win32
