#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <locale>
#include <optional>
#include <string>

#include "runtime/system_path.hpp"
#include "runtime/unique_fd.hpp"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
// A file system in a program of its own (exFAT or NTFS through FUSE, a remote folder):
// the magic number tells nothing of how it takes names.
constexpr long kFuse = 0x65735546;
// How many of the folder's names a probe looks up in the other case at most.
constexpr int kProbedNames = 16;

// The magic number of the file system `folder` is on; 0 when unknown.
long file_system_of(const fs::path& folder) {
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 ? static_cast<long>(info.f_type) : 0;
}

// The name with the case of its ASCII letters turned round.
std::string other_case(const std::string& name) {
    std::string turned = name;
    for (char& c : turned) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return turned;
}

// Whether the folder's file system folds case, as it shows by the names already in
// the folder: a name looked up in the other case leads to a file, or to none. (Which
// file is not asked: FUSE may number one file anew for each name it is looked up by;
// two files whose names differ only in case, rare where names are typed on Windows,
// make names that differ only in case count as one, which refuses rather than loses.)
// Empty when no name there has a letter to turn (the inputs of a call are there, so
// this is rare).
std::optional<bool> folds_case_as_seen(const fs::path& folder) {
    std::error_code error;
    int probed = 0;
    for (auto it = fs::directory_iterator(folder, error);
         !error && it != fs::directory_iterator() && probed < kProbedNames; it.increment(error)) {
        const std::string name = it->path().filename().native();
        const std::string turned = other_case(name);
        if (turned == name) continue;
        ++probed;
        struct stat as_turned {};
        if (::lstat((folder / turned).c_str(), &as_turned) == 0) return true;
        std::error_code gone;
        if (errno == ENOENT && fs::exists(fs::symlink_status(folder / name, gone))) return false;
    }
    return std::nullopt;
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
        case kFuse:
            // exFAT and NTFS through FUSE fold case but keep a name's trailing dots.
            // Where the folder cannot tell, names that differ only in case count as
            // one: a call refused for nothing is better than a file written twice.
            return folds_case_as_seen(folder).value_or(true) ? Folding::kCase : Folding::kNone;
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
