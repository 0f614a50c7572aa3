// The Kalvenor window on Windows: one form, run until it is closed.

// windows.h first: the headers of the common controls need what it declares.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <exception>

#include "app/win32/application_title.hpp"
#include "app/win32/main_form.hpp"
#include "app/win32/win32_services.hpp"
#include "app/win32/window_log.hpp"
#include "runtime/wide_text.hpp"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    using namespace kalvenor::app::win32;
    using kalvenor::wide_from_utf8;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WindowLog log = WindowLog::from_environment();
    Win32WindowServices services(log);
    try {
        TKalvenorMainForm form(instance, services, log);
        services.set_owner(form.handle());
        form.show(show_command);

        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Tab, Enter and Space move among and press the controls as in a dialog.
            if (form.handle() != nullptr && IsDialogMessageW(form.handle(), &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        log.write({"closed", "window"});
        return static_cast<int>(message.wParam);
    } catch (const std::exception& error) {
        MessageBoxW(nullptr, wide_from_utf8(error.what()).c_str(),
                    wide_from_utf8(application_title()).c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
}
