#pragma once
// The window's services in the Windows API: the system's file-open dialog,
// MessageBoxW and the Shift key's state.

#include <windows.h>

#include "app/win32/window_log.hpp"
#include "app/window/window_services.hpp"

namespace kalvenor::app::win32 {

class Win32WindowServices final : public WindowServices {
  public:
    explicit Win32WindowServices(WindowLog& log) : log_(log) {}

    // The window the dialogs and boxes belong to, disabled while they are open.
    void set_owner(HWND owner) { owner_ = owner; }

    std::optional<FileChoice> open_file(const FileDialogRequest& request) override;
    void show_error(std::string_view caption, std::string_view text) override;
    void show_information(std::string_view caption, std::string_view text) override;
    void show_warning(std::string_view caption, std::string_view text) override;
    bool ask_yes_no(std::string_view caption, std::string_view text) override;
    bool shift_held() override;

  private:
    WindowLog& log_;
    HWND owner_ = nullptr;

    void show_box(UINT icon, std::string_view kind, std::string_view caption,
                  std::string_view text);
};

}  // namespace kalvenor::app::win32
