/*
 * Finds the running program's own path and reduces it to a title, handing the shared title rule
 * UTF-8 text and going back to wide text only to lower-case it.
 */
#include "app/win32/application_title.hpp"

#include <windows.h>

#include <string_view>
#include <vector>

#include "app/window/title_rule.hpp"
#include "runtime/wide_text.hpp"

namespace kalvenor::app::win32 {

namespace {

std::wstring program_file() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) return {};
        // A path that does not fit fills the buffer and returns its size: with room for 260, a
        // length of 260 means cut short, and the next try has 520.
        if (length < size) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

std::string lower_case(std::string_view text) {
    std::wstring wide = wide_from_utf8(text);
    if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return utf8_from_wide(wide);
}

}  // namespace

std::string application_title() {
    return title_from_program_path(program_file());
}

std::string title_from_program_path(std::wstring_view path) {
    const std::size_t folder_end = path.find_last_of(L"\\/");
    const std::wstring_view name =
        folder_end == std::wstring_view::npos ? path : path.substr(folder_end + 1);
    return title_from_file_name(utf8_from_wide(name), lower_case);
}

}  // namespace kalvenor::app::win32
