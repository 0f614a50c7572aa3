#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "runtime/path_text.hpp"
#include "runtime/system_path.hpp"
#include "runtime/windows_error.hpp"

namespace kalvenor {

namespace {

namespace fs = std::filesystem;

// A path in the system's literal form ("\\?\C:\..." or "\\.\COM1"): the system
// takes it as it stands, and so does the program.
bool literal_path(std::wstring_view text) {
    return text.size() >= 4 && text[0] == L'\\' && text[1] == L'\\' &&
           (text[2] == L'?' || text[2] == L'.') && text[3] == L'\\';
}

// Asks a Windows call that fills a buffer of characters for its answer, growing the
// buffer as it says; empty when it fails.
template <class Call>
std::wstring ask_for_path(Call call) {
    std::wstring answer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD n = call(answer.data(), static_cast<DWORD>(answer.size()));
        if (n == 0) return {};
        if (n < answer.size()) {
            answer.resize(n);
            return answer;
        }
        answer.resize(n);  // n is the size needed, its terminating zero included
    }
    return {};
}

std::wstring full_path_name(const std::wstring& text) {
    return ask_for_path([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(text.c_str(), size, buffer, nullptr);
    });
}

// Short (8.3) names written out long, for as much of the path as exists.
std::wstring long_path_name(const std::wstring& full) {
    std::wstring long_name = ask_for_path([&](wchar_t* buffer, DWORD size) {
        return ::GetLongPathNameW(full.c_str(), buffer, size);
    });
    if (!long_name.empty()) return long_name;
    // A file yet to be made: its folder's names written out long, its own as given.
    const fs::path path(full);
    if (!path.has_parent_path() || path.parent_path() == path) return full;
    const std::wstring folder = path.parent_path().wstring();
    std::wstring long_folder = ask_for_path([&](wchar_t* buffer, DWORD size) {
        return ::GetLongPathNameW(folder.c_str(), buffer, size);
    });
    if (long_folder.empty()) return full;
    return (fs::path(long_folder) / path.filename()).wstring();
}

// The name without the trailing dots and blanks Windows drops when it opens it.
std::wstring_view without_trailing_dots(std::wstring_view name) {
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.remove_suffix(1);
    return name.empty() ? std::wstring_view(L".") : name;
}

// The last failure as the errno value messages name it by.
std::error_code last_error() {
    return {errno_from_windows_error(::GetLastError()), std::generic_category()};
}

bool equal_ignoring_case(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the system says that `folder` tells names apart by case.
bool case_sensitive(const fs::path& folder) {
    const HANDLE handle =
        ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // FILE_CASE_SENSITIVE_INFO: its one field of flags, of which the first says so.
    constexpr ULONG kCaseSensitiveFolder = 0x1;
    ULONG flags = 0;
    const bool known =
        ::GetFileInformationByHandleEx(handle, FileCaseSensitiveInfo, &flags, sizeof flags) != 0;
    ::CloseHandle(handle);
    return known && (flags & kCaseSensitiveFolder) != 0;
}

}  // namespace

fs::path system_path(const fs::path& path, std::error_code& error) {
    error.clear();
    const std::wstring& text = path.native();
    if (text.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return path;
    }
    if (literal_path(text)) return path;
    // A device's name resolves to the device ("\\.\CON"): shown in its folder as given.
    if (device_name_base(path)) {
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(L".");
        const std::wstring full_folder = full_path_name(folder.wstring());
        if (full_folder.empty()) {
            error = last_error();
            return path;
        }
        return fs::path(full_folder) / path.filename();
    }
    const std::wstring full = full_path_name(text);
    if (full.empty()) {
        error = last_error();
        return path;
    }
    return fs::path(long_path_name(full));
}

fs::path folded_name(const fs::path& folder, const fs::path& name) {
    const std::wstring_view text = without_trailing_dots(name.native());
    // A folder made case-sensitive (as for the Linux subsystem) tells names apart by
    // case; every other folder folds them. Where the system cannot say, the names
    // are folded: that can only refuse a call that might have gone ahead.
    if (case_sensitive(folder)) return fs::path(std::wstring(text));
    // Windows folds case by its own table, the one its ordinal comparisons that ignore
    // case use: upper case in the invariant locale.
    std::wstring upper(text);
    const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(),
                                  static_cast<int>(text.size()), upper.data(),
                                  static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (n != static_cast<int>(text.size())) {
        for (wchar_t& c : upper)
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return fs::path(upper);
}

std::optional<std::string> device_name_base(const fs::path& path) {
    const std::wstring name = path.filename().wstring();
    std::wstring_view base = std::wstring_view(name).substr(0, name.find(L'.'));
    // "CON .txt" is CON as well.
    while (!base.empty() && base.back() == L' ')
        base.remove_suffix(1);
    static constexpr std::array<std::wstring_view, 6> kDevices = {L"CON", L"PRN",    L"AUX",
                                                                  L"NUL", L"CONIN$", L"CONOUT$"};
    bool device = false;
    for (const std::wstring_view d : kDevices)
        device = device || equal_ignoring_case(base, d);
    // COM1 to COM9 and LPT1 to LPT9, and with the superscript digits Windows takes too.
    if (base.size() == 4 && (equal_ignoring_case(base.substr(0, 3), L"COM") ||
                             equal_ignoring_case(base.substr(0, 3), L"LPT"))) {
        const wchar_t digit = base[3];
        device = device || (digit >= L'1' && digit <= L'9') || digit == L'\u00b9' ||
                 digit == L'\u00b2' || digit == L'\u00b3';
    }
    if (!device) return std::nullopt;
    return path_text(fs::path(std::wstring(base)));
}

}  // namespace kalvenor
