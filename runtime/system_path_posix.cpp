#include <fcntl.h>
#include <unistd.h>

#include <locale>
#include <string>

#include "runtime/system_path.hpp"
#include "runtime/unique_fd.hpp"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

namespace kalvenor {

namespace {

namespace fs = std::filesystem;

// How a folder's file system takes names.
enum class Folding {
    kNone,                // byte for byte
    kCase,                // case folded (a casefold ext4 or f2fs folder)
    kCaseAndTrailingDots  // case folded, trailing dots and blanks dropped (FAT and the like)
};

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The file systems that always fold, as their magic numbers tell them.
constexpr long kMsdos = 0x4d44;  // vfat and msdos
constexpr long kExfat = 0x2011BAB0;
constexpr long kNtfs = 0x5346544e;
constexpr long kNtfs3 = 0x7366746e;
constexpr long kSmb = 0xFF534D42;
constexpr long kSmb2 = 0xFE534D42;

// The magic number of the file system `folder` is on; 0 when unknown.
long file_system_of(const fs::path& folder) {
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 ? static_cast<long>(info.f_type) : 0;
}
#endif

Folding folding_of(const fs::path& folder) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    switch (file_system_of(folder)) {
        case kMsdos:
        case kExfat:
        case kNtfs:
        case kNtfs3:
        case kSmb:
        case kSmb2:
            return Folding::kCaseAndTrailingDots;
        default:
            break;
    }
        // A folder of its own that folds case (chattr +F on a file system made to allow it).
#ifdef FS_CASEFOLD_FL
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const UniqueFd dir(fd);
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0) {
            return Folding::kCase;
        }
    }
#endif
#else
    (void)folder;
#endif
    return Folding::kNone;
}

// The name as a folding file system keeps it in its index: lower case (every
// letter the C.UTF-8 locale knows a lower case of; ASCII where that locale is
// missing or the name is not UTF-8), and without trailing dots and blanks where the
// file system drops them.
std::wstring folded(const fs::path& name, Folding folding) {
    std::wstring text;
    try {
        text = name.wstring();
    } catch (const std::exception&) {
        for (const char c : name.native())
            text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    if (folding == Folding::kCaseAndTrailingDots) {
        while (!text.empty() && (text.back() == L'.' || text.back() == L' '))
            text.pop_back();
    }
    try {
        const std::locale utf8("C.UTF-8");
        std::use_facet<std::ctype<wchar_t>>(utf8).tolower(text.data(), text.data() + text.size());
    } catch (const std::exception&) {
        for (wchar_t& c : text)
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

}  // namespace

fs::path system_path(const fs::path& path, std::error_code& error) {
    fs::path absolute = fs::absolute(path, error);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // FAT and exFAT drop a name's trailing dots as they look it up: "x.bin." is the
    // file x.bin there, and is named so.
    const std::string name = absolute.filename().native();
    if (!error && name.ends_with('.') && name.find_first_not_of('.') != std::string::npos) {
        const long type = file_system_of(absolute.parent_path());
        if (type == kMsdos || type == kExfat) {
            absolute.replace_filename(name.substr(0, name.find_last_not_of('.') + 1));
        }
    }
#endif
    return absolute;
}

fs::path folded_name(const fs::path& folder, const fs::path& name) {
    const Folding folding = folding_of(folder);
    if (folding == Folding::kNone) return name;
    return fs::path(folded(name, folding));
}

std::optional<std::string> device_name_base(const fs::path&) {
    return std::nullopt;
}

}  // namespace kalvenor
