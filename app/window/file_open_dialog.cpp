/*
 * Passes one kept request to the services and stores the confirmed answer in it, so the next
 * opening starts from there.
 */
#include "app/window/file_open_dialog.hpp"

#include <utility>

namespace kalvenor::app {

FileOpenDialog::FileOpenDialog(std::vector<FileFilter> filters, std::string_view default_suffix) {
    request_.filters = std::move(filters);
    request_.default_suffix = std::string(default_suffix);
}

std::optional<std::string> FileOpenDialog::execute(WindowServices& services) {
    std::optional<FileChoice> choice = services.open_file(request_);
    if (!choice) return std::nullopt;
    // Reached only after a confirmed choice; a cancel has already returned with the request
    // untouched.
    request_.file = std::move(choice->file);
    // A shell that cannot tell the entry keeps the first.
    request_.filter = choice->filter < request_.filters.size() ? choice->filter : 0;
    return request_.file;
}

}  // namespace kalvenor::app
