#include "binfile/temporary_name.hpp"

#include <string>

#include "runtime/path_text.hpp"

namespace kalvenor {

namespace {

// Room for the prefix and the random suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxNameStem = 200;
constexpr std::string_view kTemporaryMark = ".kalvenor-";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kRandomLength = 8;
constexpr std::string_view kRandomChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string random_suffix(std::mt19937_64& engine) {
    std::uniform_int_distribution<std::size_t> pick(0, kRandomChars.size() - 1);
    std::string s(kRandomLength, ' ');
    for (char& c : s)
        c = kRandomChars[pick(engine)];
    return s;
}

// The first `limit` bytes of a UTF-8 name, never ending inside a character (a system
// whose names are UTF-16 could not take the broken one).
std::string name_stem(const std::string& name, std::size_t limit) {
    if (name.size() <= limit) return name;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

}  // namespace

std::filesystem::path temporary_name_beside(const std::filesystem::path& target,
                                            std::mt19937_64& engine) {
    const std::string name = name_stem(path_text(target.filename()), kMaxNameStem);
    return folder_of(target) / text_path("." + name + std::string(kTemporaryMark) +
                                         random_suffix(engine) + std::string(kTemporaryEnd));
}

bool is_temporary_name(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kRandomLength + kTemporaryEnd.size();
    if (name.size() <= tail + 1 || name.front() != '.' || !name.ends_with(kTemporaryEnd)) {
        return false;
    }
    const std::string_view marked = name.substr(name.size() - tail);
    if (!marked.starts_with(kTemporaryMark)) return false;
    const std::string_view random = marked.substr(kTemporaryMark.size(), kRandomLength);
    return random.find_first_not_of(kRandomChars) == std::string_view::npos;
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace kalvenor
