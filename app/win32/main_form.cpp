/*
 * Builds one top-level window with two buttons, a label and a read-only edit box, and turns its
 * messages into the two commands. The constructor registers the class and creates the window,
 * which stores the form's pointer with the window during WM_NCCREATE; from then on the static
 * procedure finds the form there and hands each message to it. The commands call back through the
 * FormView overrides to change the label, the box and the cursor. Clearing the stored pointer cuts
 * the window off from the form, and every way of taking the window down does that.
 */
#include "app/win32/main_form.hpp"

#include <commctrl.h>

#include <stdexcept>

#include "app/win32/application_title.hpp"
#include "app/win32/win32_texts.hpp"
#include "app/window/form_layout.hpp"
#include "app/window/window_commands.hpp"
#include "app/window/window_texts.hpp"
#include "runtime/wide_text.hpp"

namespace kalvenor::app::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"TKalvenorMainForm";
// Clear of IDOK and IDCANCEL, which the dialog manager sends for Enter and Escape.
constexpr int kReadMatrixId = 101;
constexpr int kCorrectId = 102;
// Procedure and id together name the subclass, so removal must pass the same pair as installation.
constexpr UINT_PTR kReportBoxSubclass = 1;

// Asks for the class first, so a later form in the same process uses the one already registered
// instead of failing on a duplicate name.
void register_window_class(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    if (GetClassInfoExW(instance, kWindowClass, &window_class)) return;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    // The button-face colour behind the controls.
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&window_class)) {
        throw std::runtime_error(std::string(shell_text::kCannotCreateWindow));
    }
}

// The screen's logical pixels per inch, measured vertically; an answer of zero or less becomes 96,
// so that scaling never collapses the layout to nothing.
double screen_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The buffer has one place more than the reported length for the closing null, then shrinks to the
// count really copied: a text of 5 characters gets room for 6 and ends at 5. An empty text gives
// an empty string.
std::wstring window_text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The report box passes Tab and Enter on to the window, so that Tab leaves it instead
// of being typed into it.
LRESULT CALLBACK report_box_procedure(HWND box, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                      DWORD_PTR) {
    if (message == WM_GETDLGCODE) return DefSubclassProc(box, message, w, l) & ~DLGC_WANTALLKEYS;
    // The last message a window gets: the subclass comes off here, and the message still goes on
    // to the edit control below.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(box, report_box_procedure, kReportBoxSubclass);
    return DefSubclassProc(box, message, w, l);
}

}  // namespace

TKalvenorMainForm::TKalvenorMainForm(HINSTANCE instance, WindowServices& services, WindowLog& log)
    : dlgBIN({text::kBinFilter, text::kAllFilesFilter}, text::kBinSuffix),
      dlgCSV({text::kCsvFilter, text::kAllFilesFilter}, text::kCsvSuffix),
      services_(services),
      log_(log),
      application_title_(application_title()),
      dpi_(screen_dpi()) {
    register_window_class(instance, &window_procedure);
    // Resizable, with system menu, minimise and maximise boxes; placed where the system
    // places new windows, at the size that gives the designed client area.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // The rectangle starts as the client area, 594 by 133 at 96 dpi (743 and 166 times 0.8,
    // rounded). Adding the frame moves left and top below zero, so the outer size has to be taken
    // as differences.
    RECT frame{0, 0, layout::scaled(layout::kClientWidth, dpi_),
               layout::scaled(layout::kClientHeight, dpi_)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    // Messages reach window_procedure before this call returns, when the controls are still null;
    // the last argument is how it finds the form by then.
    window_ = CreateWindowExW(0, kWindowClass, wide_from_utf8(text::kWindowTitle).c_str(), style,
                              CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error(std::string(shell_text::kCannotCreateWindow));

    // The destructor does not run for an object whose constructor throws, so a control that cannot
    // be made has to take the window down here.
    try {
        build_controls();
    } catch (...) {
        // A window left up would call a form that was never made.
        destroy_window();
        throw;
    }
}

// The font comes first because make_control hands it to each control, and the label's text comes
// last because its width is measured with that font.
void TKalvenorMainForm::build_controls() {
    // A negative height asks for the character height without internal leading: 14 at 96 dpi is
    // 11.2, so -11 is passed.
    font_.reset(CreateFontW(-layout::scaled(layout::kFontPixelHeight, dpi_), 0, 0, 0, FW_NORMAL,
                            FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            L"Tahoma"));

    // Created in tab order; a control without WS_TABSTOP is passed over.
    btnCorrFile = make_control(L"BUTTON", text::kReadMatrixButton,
                               BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, kReadMatrixId);
    btnCorr = make_control(L"BUTTON", text::kCorrectButton, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                           0, kCorrectId);
    // One line, no wrapping, and '&' shown as it is, never as a mnemonic.
    lblCorrFile = make_control(L"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_VISIBLE, 0, 0);
    // Read-only, hidden at start, no scroll bars, long lines wrapped at its right edge.
    memoStatistics =
        make_control(L"EDIT", "", ES_MULTILINE | ES_READONLY | WS_TABSTOP, WS_EX_CLIENTEDGE, 0);
    SetWindowSubclass(memoStatistics, report_box_procedure, kReportBoxSubclass, 0);

    // Gives the controls, made with no size, their scaled places: the second button's {10, 114,
    // 214, 32} becomes {8, 91, 171, 26} at 96 dpi. The Z-order must stay untouched, since the Tab
    // order follows it.
    const auto place = [this](HWND control, const layout::DesignRect& design) {
        const layout::DesignRect r = layout::scaled(design, dpi_);
        SetWindowPos(control, nullptr, r.left, r.top, r.width, r.height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    };
    place(btnCorrFile, layout::kReadMatrixButton);
    place(btnCorr, layout::kCorrectButton);
    place(lblCorrFile, layout::kCorrectionFileLabel);
    place(memoStatistics, layout::kStatisticsBox);
    // Also replaces the label's designed width of 0 with that of the text, and writes the log's
    // first "label" line, ahead of the "window" line from show().
    set_correction_file_text(text::kCorrectionFilePrefix);
    last_focus_ = btnCorrFile;
}

// The body runs before the members are destroyed, so the controls are gone before font_ deletes
// the font they draw with. After the user has closed the window, window_ is null and nothing is
// left to do.
TKalvenorMainForm::~TKalvenorMainForm() {
    destroy_window();
}

void TKalvenorMainForm::destroy_window() {
    if (window_ == nullptr) return;
    // With the pointer cleared first, WM_DESTROY goes to the default procedure, so this way down
    // posts no quit message.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
}

// Needs window_ and font_ to be set. For a child window the menu argument carries the control's
// id, which comes back in WM_COMMAND; the label and the report box pass 0.
HWND TKalvenorMainForm::make_control(const wchar_t* kind, std::string_view text, DWORD style,
                                     DWORD extended_style, int id) {
    HWND control = CreateWindowExW(
        extended_style, kind, wide_from_utf8(text).c_str(), WS_CHILD | style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (control == nullptr) throw std::runtime_error(std::string(shell_text::kCannotCreateWindow));
    // The control only borrows the font; the form keeps ownership.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return control;
}

void TKalvenorMainForm::show(int show_command) {
    ShowWindow(window_, show_command);
    UpdateWindow(window_);
    SetFocus(btnCorrFile);
    // Logged last because a control counts as visible only while its parent is: before ShowWindow
    // each would be written as "0".
    log_controls();
}

// Control places are in screen coordinates, while the window's line holds its client size and the
// dpi. "ready" closes the list.
void TKalvenorMainForm::log_controls() {
    const auto place = [this](std::string_view name, HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        log_.write({"control", name, utf8_from_wide(window_text(control)), std::to_string(r.left),
                    std::to_string(r.top), std::to_string(r.right - r.left),
                    std::to_string(r.bottom - r.top), IsWindowVisible(control) ? "1" : "0"});
    };
    RECT client{};
    GetClientRect(window_, &client);
    log_.write({"window", utf8_from_wide(window_text(window_)), std::to_string(client.right),
                std::to_string(client.bottom), std::to_string(static_cast<int>(dpi_))});
    place("btnCorrFile", btnCorrFile);
    place("btnCorr", btnCorr);
    place("lblCorrFile", lblCorrFile);
    place("memoStatistics", memoStatistics);
    log_.write({"ready"});
}

LRESULT CALLBACK TKalvenorMainForm::window_procedure(HWND window, UINT message, WPARAM w,
                                                     LPARAM l) {
    if (message == WM_NCCREATE) {
        // The form that CreateWindowExW was given, kept with the window from now on.
        auto* form =
            static_cast<TKalvenorMainForm*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        // Set here because CreateWindowExW has not yet returned the handle to the constructor.
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TKalvenorMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // No form is known for messages that come before WM_NCCREATE or after the pointer was cleared;
    // the system's default handling takes them.
    if (form == nullptr) return DefWindowProcW(window, message, w, l);
    return form->handle_message(window, message, w, l);
}

// A case that breaks out of the switch still gets the default handling; one that returns replaces
// it.
LRESULT TKalvenorMainForm::handle_message(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        // The high word is the notification, the low word the control's id. Escape arrives as
        // IDCANCEL, matches no branch and does nothing.
        case WM_COMMAND:
            if (HIWORD(w) == BN_CLICKED && LOWORD(w) == kReadMatrixId) {
                btnCorrFileClick();
            } else if (HIWORD(w) == BN_CLICKED && LOWORD(w) == kCorrectId) {
                btnCorrClick();
            } else if (LOWORD(w) == IDOK) {
                // Enter: presses the focused button; neither is a default button.
                HWND focus = GetFocus();
                // BM_CLICK makes the button send BN_CLICKED back to this window, so Enter takes
                // the same path as the mouse.
                if (focus == btnCorrFile || focus == btnCorr) SendMessageW(focus, BM_CLICK, 0, 0);
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            // The read-only report box on the system's window colour, not the button face.
            if (reinterpret_cast<HWND>(l) == memoStatistics) {
                HDC dc = reinterpret_cast<HDC>(w);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                // A system brush, which must not be deleted. A read-only edit control asks for its
                // colours with this message just as the label does, hence the test of the handle.
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(w) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Only a control of this window is remembered, so that WM_SETFOCUS can give the
                // focus back to it on return.
                if (focus != nullptr && IsChild(window, focus)) last_focus_ = focus;
            }
            break;
        case WM_SETFOCUS:
            // The report box may have been hidden since it was remembered; a hidden control cannot
            // usefully take the keyboard, so the first button gets it.
            if (last_focus_ != nullptr && IsWindowVisible(last_focus_)) {
                SetFocus(last_focus_);
            } else {
                SetFocus(btnCorrFile);
            }
            return 0;
        case WM_DESTROY:
            // Closing the window ends the program.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            // Keeps the destructor from destroying the window a second time, and the message loop
            // from using a dead handle.
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}

void TKalvenorMainForm::set_correction_file_text(std::string_view text) {
    const std::wstring wide = wide_from_utf8(text);
    SetWindowTextW(lblCorrFile, wide.c_str());
    // One line whose width follows its text, at the designed height.
    SIZE extent{};
    HDC dc = GetDC(lblCorrFile);
    // A fresh device context holds the system's font, not the label's, and would give the wrong
    // width. The old font goes back before the context is released.
    HGDIOBJ before = SelectObject(dc, font_.get());
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(dc, before);
    ReleaseDC(lblCorrFile, dc);
    SetWindowPos(lblCorrFile, nullptr, 0, 0, extent.cx,
                 layout::scaled(layout::kCorrectionFileLabel.height, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r{};
    GetWindowRect(lblCorrFile, &r);
    log_.write(
        {"label", utf8_from_wide(window_text(lblCorrFile)), std::to_string(r.right - r.left)});
}

void TKalvenorMainForm::show_report(std::string_view report) {
    SetWindowTextW(memoStatistics, wide_from_utf8(report).c_str());
    // Shows the box without activating it, so the focus stays on the control the user was at.
    ShowWindow(memoStatistics, SW_SHOWNA);
    log_.write({"report", "shown", utf8_from_wide(window_text(memoStatistics))});
}

void TKalvenorMainForm::hide_report() {
    // The focus must leave the box before it is hidden, or key presses would go to a control
    // nobody can see.
    if (GetFocus() == memoStatistics) SetFocus(btnCorr);
    ShowWindow(memoStatistics, SW_HIDE);
    log_.write({"report", "hidden"});
}

// Keeps the previous cursor in a single slot, so calls must pair with end_busy and not nest: a
// second begin would save the wait cursor as the one to restore.
void TKalvenorMainForm::begin_busy() {
    cursor_before_busy_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void TKalvenorMainForm::end_busy() {
    SetCursor(cursor_before_busy_);
}

// The form passes itself as the FormView, a conversion its private base allows only inside the
// class. The matrix and its path change only when the read succeeds.
void TKalvenorMainForm::btnCorrFileClick() {
    read_matrix_command({services_, *this, application_title_}, dlgCSV, CorrMatrix, matrix_file_);
}

// With no matrix read yet, the command shows an error and opens no dialog.
void TKalvenorMainForm::btnCorrClick() {
    correct_file_command({services_, *this, application_title_}, dlgBIN, CorrMatrix, matrix_file_);
}

}  // namespace kalvenor::app::win32
