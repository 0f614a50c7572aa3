#pragma once
// What the window's commands ask of the desktop they run on: file-open dialogs,
// message boxes and the state of the Shift key. Every shell brings its own; tests
// script theirs. Text is UTF-8 here; each shell converts at its own boundary.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/file_filter.hpp"

namespace kalvenor::app {

struct FileDialogRequest {
    std::vector<FileFilter> filters;  // the first is selected the first time
    std::string default_suffix;       // added to a typed name that has none (no dot)
    std::string file;                 // the last confirmed path, empty the first time
    std::size_t filter = 0;           // the index of the filter entry selected with it
};

struct FileChoice {
    std::string file;        // full path
    std::size_t filter = 0;  // the filter entry selected when the choice was confirmed
};

class WindowServices {
  public:
    virtual ~WindowServices() = default;

    // Runs a modal file-open dialog; empty when the user cancels.
    virtual std::optional<FileChoice> open_file(const FileDialogRequest& request) = 0;
    // Modal message boxes with one OK button and an error or information icon.
    virtual void show_error(std::string_view caption, std::string_view text) = 0;
    virtual void show_information(std::string_view caption, std::string_view text) = 0;
    // A modal message box with a warning icon and one OK button.
    virtual void show_warning(std::string_view caption, std::string_view text) = 0;
    // A modal question with Yes and No buttons, No the default (Enter answers No);
    // true only for Yes. Closing the box answers No.
    virtual bool ask_yes_no(std::string_view caption, std::string_view text) = 0;
    // Whether Shift is down now.
    virtual bool shift_held() = 0;
};

// What the commands change on the window itself.
class FormView {
  public:
    virtual ~FormView() = default;

    // The label's whole text; its width follows it.
    virtual void set_correction_file_text(std::string_view text) = 0;
    // The report box: shown with `report` (lines end in CR LF), or hidden with its
    // text kept.
    virtual void show_report(std::string_view report) = 0;
    virtual void hide_report() = 0;
    // The application's busy cursor, from begin to end.
    virtual void begin_busy() = 0;
    virtual void end_busy() = 0;
};

}  // namespace kalvenor::app
