#pragma once
// The main window in the Windows API: two buttons for the two commands, the label
// naming the matrix file, the box for the statistics report, the two file dialogs and
// the matrix. What the commands do is the window's shared behaviour
// (window_commands); this class shows it.

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/win32/window_log.hpp"
#include "app/window/file_open_dialog.hpp"
#include "app/window/window_services.hpp"
#include "matrix/correction_matrix.hpp"

namespace kalvenor::app::win32 {

class TKalvenorMainForm final : private FormView {
  public:
    // Makes the window and its controls, hidden; throws when the system cannot.
    TKalvenorMainForm(HINSTANCE instance, WindowServices& services, WindowLog& log);
    ~TKalvenorMainForm() override;
    TKalvenorMainForm(const TKalvenorMainForm&) = delete;
    TKalvenorMainForm& operator=(const TKalvenorMainForm&) = delete;

    HWND handle() const { return window_; }
    // Shows the window as the system asks and gives the first button the focus.
    void show(int show_command);

    // The controls, owned by the window.
    HWND btnCorrFile = nullptr;
    HWND btnCorr = nullptr;
    FileOpenDialog dlgBIN;
    FileOpenDialog dlgCSV;
    HWND lblCorrFile = nullptr;
    HWND memoStatistics = nullptr;

    void btnCorrFileClick();
    void btnCorrClick();

  private:
    std::optional<CorrectionMatrix> CorrMatrix;
    std::filesystem::path matrix_file_;  // the file CorrMatrix was read from

    WindowServices& services_;
    WindowLog& log_;
    const std::string application_title_;  // caption of every message box
    HWND window_ = nullptr;
    double dpi_ = 96;
    struct DeleteFont {
        void operator()(HFONT font) const { DeleteObject(font); }
    };
    std::unique_ptr<std::remove_pointer_t<HFONT>, DeleteFont> font_;
    HWND last_focus_ = nullptr;  // given back when the window is active again
    HCURSOR cursor_before_busy_ = nullptr;

    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle_message(HWND window, UINT message, WPARAM w, LPARAM l);
    // The controls, their font and places, in the window just made.
    void build_controls();
    // Takes the window down without calling this form again.
    void destroy_window();
    HWND make_control(const wchar_t* kind, std::string_view text, DWORD style, DWORD extended_style,
                      int id);
    void log_controls();

    void set_correction_file_text(std::string_view text) override;
    void show_report(std::string_view report) override;
    void hide_report() override;
    void begin_busy() override;
    void end_busy() override;
};

}  // namespace kalvenor::app::win32
