#include "cli/shown_path.hpp"

#include <filesystem>
#include <vector>

namespace kalvenor::cli {

namespace {

bool is_separator(char c) {
    return c == '/' || (std::filesystem::path::preferred_separator == '\\' && c == '\\');
}

}  // namespace

std::string shown_path(std::string_view given) {
    if (given.empty()) return {};
    // A drive ("C:") belongs to the root on Windows, with the separators after it.
    const bool drive =
        std::filesystem::path::preferred_separator == '\\' && given.size() >= 2 && given[1] == ':';
    std::size_t at = drive ? 2 : 0;
    std::string root(given.substr(0, at));
    while (at < given.size() && is_separator(given[at]))
        root += given[at++];
    const bool rooted = !root.empty() && is_separator(root.back());
    // The separator shown between components: the first one the user typed.
    char separator = '/';
    for (const char c : given) {
        if (is_separator(c)) {
            separator = c;
            break;
        }
    }

    std::vector<std::string_view> parts;
    bool tidied = false;  // whether anything was taken out
    while (at < given.size()) {
        std::size_t end = at;
        while (end < given.size() && !is_separator(given[end]))
            ++end;
        const std::string_view part = given.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                tidied = true;
            } else if (!rooted) {
                parts.push_back(part);
            } else {
                tidied = true;
            }
        } else if (part == ".") {
            tidied = true;
        } else {
            parts.push_back(part);
        }
        at = end;
        const std::size_t separators_from = at;
        while (at < given.size() && is_separator(given[at]))
            ++at;
        // A doubled separator, or one that ends the path.
        if (at - separators_from > 1 || (at > separators_from && at == given.size())) tidied = true;
    }
    // A path with nothing to take out is shown exactly as given, separators and all.
    if (!tidied) return std::string(given);

    std::string shown = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) shown += separator;
        shown += parts[i];
    }
    return shown.empty() ? "." : shown;
}

}  // namespace kalvenor::cli
