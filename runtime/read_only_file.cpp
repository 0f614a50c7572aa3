/*
 * Resolves a path for display and throws the open failure built from it and an error number.
 */
#include "runtime/read_only_file.hpp"

#include <system_error>

#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"
#include "runtime/system_path.hpp"

namespace kalvenor {

std::string shown_path(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = system_path(path, ec);
    // An unresolvable path is shown as given, so the original failure still gets reported.
    return path_text(ec ? path : absolute);
}

void fail_cannot_open(const std::filesystem::path& path, int error_number) {
    fail(FailureCode::CannotOpen,
         msg::cannot_open_file(shown_path(path), system_reason(error_number)));
}

}  // namespace kalvenor
