#pragma once

#include <string_view>

namespace kalvenor::app {

// One entry of a file dialog's filter list: the name it shows and its name patterns,
// separated by ';' ("*.bin;*.binx").
struct FileFilter {
    std::string_view name;
    std::string_view patterns;

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

}  // namespace kalvenor::app
