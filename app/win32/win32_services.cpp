/*
 * Carries out the window's requests with the system's modal dialogs and writes each request and
 * its answer to the log. UTF-8 texts are widened on the way in, and the chosen path is turned back
 * on the way out. The dialogs block until the user answers, so each opening line is logged before
 * the call and the result after it. Until set_owner is called, they open without an owner.
 */
#include "app/win32/win32_services.hpp"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/win32/win32_texts.hpp"
#include "runtime/run_error.hpp"
#include "runtime/wide_text.hpp"

namespace kalvenor::app::win32 {

namespace {

// Room for the longest path the system takes.
constexpr std::size_t kPathRoom = 32768;

// "name\0patterns\0" per entry and one more "\0" at the end.
std::wstring filter_list(const std::vector<FileFilter>& filters) {
    // The entry {"A", "*.a"} gives "A\0*.a\0\0". The nulls are pushed one by one because appending
    // a null-terminated literal would add nothing.
    std::wstring list;
    for (const FileFilter& filter : filters) {
        list += wide_from_utf8(filter.name);
        list.push_back(L'\0');
        list += wide_from_utf8(filter.patterns);
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

// For the log only: two entries become "name|patterns|name|patterns".
std::string filter_names(const std::vector<FileFilter>& filters) {
    std::string names;
    for (const FileFilter& filter : filters) {
        if (!names.empty()) names += '|';
        names += std::string(filter.name) + '|' + std::string(filter.patterns);
    }
    return names;
}

}  // namespace

std::optional<FileChoice> Win32WindowServices::open_file(const FileDialogRequest& request) {
    const std::wstring filters = filter_list(request.filters);
    const std::wstring default_suffix = wide_from_utf8(request.default_suffix);
    std::vector<wchar_t> file(kPathRoom, L'\0');
    const std::wstring last = wide_from_utf8(request.file);
    // Copied only when at least one null remains behind it; a longer path is left out and the
    // dialog opens with an empty name.
    if (last.size() < file.size()) last.copy(file.data(), last.size());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(request.filter + 1);  // counted from 1
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = default_suffix.c_str();
    // A typed name need not exist (the command says what went wrong); the program's
    // working folder stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;

    log_.write({"dialog", filter_names(request.filters), std::to_string(request.filter),
                request.file, request.default_suffix});
    // False means either a cancel or a failure; only the extended error, 0 for a cancel, tells
    // them apart.
    if (!GetOpenFileNameW(&dialog)) {
        const DWORD error = CommDlgExtendedError();
        if (error == 0) {  // the user cancelled
            log_.write({"cancelled"});
            return std::nullopt;
        }
        fail(FailureCode::DialogFailed,
             std::string(shell_text::kDialogFailed) + std::to_string(error));
    }
    // Back to counting from 0: entry 1 becomes 0, and so does 0, which stands for no listed entry.
    FileChoice choice{utf8_from_wide(file.data()),
                      dialog.nFilterIndex > 0 ? dialog.nFilterIndex - 1 : 0};
    log_.write({"chosen", choice.file, std::to_string(choice.filter)});
    return choice;
}

// The shared path of the three boxes with only an OK button; `kind` ties the "box" line to its
// "closed" line.
void Win32WindowServices::show_box(UINT icon, std::string_view kind, std::string_view caption,
                                   std::string_view text) {
    log_.write({"box", kind, caption, text});
    MessageBoxW(owner_, wide_from_utf8(text).c_str(), wide_from_utf8(caption).c_str(),
                MB_OK | icon);
    log_.write({"closed", kind});
}

void Win32WindowServices::show_error(std::string_view caption, std::string_view text) {
    show_box(MB_ICONERROR, "error", caption, text);
}

void Win32WindowServices::show_information(std::string_view caption, std::string_view text) {
    show_box(MB_ICONINFORMATION, "information", caption, text);
}

void Win32WindowServices::show_warning(std::string_view caption, std::string_view text) {
    show_box(MB_ICONWARNING, "warning", caption, text);
}

bool Win32WindowServices::ask_yes_no(std::string_view caption, std::string_view text) {
    log_.write({"box", "question", caption, text});
    // The second button, No, is the default: Enter answers No.
    const int answer =
        MessageBoxW(owner_, wide_from_utf8(text).c_str(), wide_from_utf8(caption).c_str(),
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // Everything but a clear Yes counts as No, including the 0 that MessageBoxW returns when it
    // fails.
    const bool yes = answer == IDYES;
    log_.write({"closed", "question", yes ? "yes" : "no"});
    return yes;
}

bool Win32WindowServices::shift_held() {
    // The key's state as of the input that started the command.
    const bool held = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    log_.write({"shift", held ? "1" : "0"});
    return held;
}

}  // namespace kalvenor::app::win32
