#pragma once
// A file-open dialog as the window keeps it between commands: its filters and default
// extension, and the last confirmed file and filter entry, with which it opens again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/window_services.hpp"

namespace kalvenor::app {

class FileOpenDialog {
  public:
    FileOpenDialog(std::vector<FileFilter> filters, std::string_view default_suffix);

    // The chosen file's full path, remembered with its filter entry; empty when the
    // user cancels, which changes nothing.
    std::optional<std::string> execute(WindowServices& services);

    const std::string& fileName() const { return request_.file; }
    std::size_t selectedFilter() const { return request_.filter; }
    const std::vector<FileFilter>& filters() const { return request_.filters; }
    const std::string& defaultSuffix() const { return request_.default_suffix; }

  private:
    FileDialogRequest request_;
};

}  // namespace kalvenor::app
