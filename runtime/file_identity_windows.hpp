#pragma once
// Which file an open handle leads to, as FileIdentity says it (Windows only).

#include <windows.h>

#include "runtime/read_only_file.hpp"

namespace kalvenor {

// The volume's serial number and the file's index on it.
FileIdentity identity_from(const BY_HANDLE_FILE_INFORMATION& info);

}  // namespace kalvenor
