#pragma once
// The Windows build's counterpart of errno: a system error code as the errno value
// whose text (strerror) says the same, so that messages name reasons alike on
// every system.

#include <windows.h>

namespace kalvenor {

int errno_from_windows_error(DWORD error);

}  // namespace kalvenor
