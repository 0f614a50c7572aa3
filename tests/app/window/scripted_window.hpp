#pragma once
// The window's services and form as a test scripts them, in standard types: the
// dialogs answer from a queue, message boxes are recorded instead of shown, Shift is
// a flag, and the form keeps what the commands put on it. A shell's own tests use the
// services with their toolkit's busy cursor.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/window_services.hpp"

namespace kalvenor::test {

struct ShownBox {
    enum class Kind { Error, Information, Warning, Question };
    Kind kind;
    std::string caption;
    std::string text;
    bool busy;  // whether the busy cursor was still up when the box came

    friend bool operator==(const ShownBox&, const ShownBox&) = default;
};

class ScriptedServices final : public app::WindowServices {
  public:
    // Whether the busy cursor is up now, as the window shows it.
    explicit ScriptedServices(std::function<bool()> busy) : busy_(std::move(busy)) {}

    bool shift = false;
    std::deque<std::optional<app::FileChoice>> answers;  // the next dialogs' answers
    std::vector<app::FileDialogRequest> requests;        // what each dialog opened with
    std::vector<ShownBox> boxes;
    std::vector<std::string> calls;  // "shift", "open", "error", "information", ...
    std::deque<bool> yes;            // the next questions' answers; No when none is left

    void choose(std::string file, std::size_t filter) {
        answers.push_back(app::FileChoice{std::move(file), filter});
    }
    void cancel() { answers.push_back(std::nullopt); }

    std::optional<app::FileChoice> open_file(const app::FileDialogRequest& request) override {
        calls.push_back("open");
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;  // an unscripted dialog shows in `calls`
        const std::optional<app::FileChoice> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void show_error(std::string_view caption, std::string_view text) override {
        box(ShownBox::Kind::Error, "error", caption, text);
    }
    void show_information(std::string_view caption, std::string_view text) override {
        box(ShownBox::Kind::Information, "information", caption, text);
    }
    void show_warning(std::string_view caption, std::string_view text) override {
        box(ShownBox::Kind::Warning, "warning", caption, text);
    }
    bool ask_yes_no(std::string_view caption, std::string_view text) override {
        box(ShownBox::Kind::Question, "question", caption, text);
        if (yes.empty()) return false;
        const bool answer = yes.front();
        yes.pop_front();
        return answer;
    }
    bool shift_held() override {
        calls.push_back("shift");
        return shift;
    }

  private:
    void box(ShownBox::Kind kind, const char* call, std::string_view caption,
             std::string_view text) {
        calls.push_back(call);
        boxes.push_back({kind, std::string(caption), std::string(text), busy_()});
    }

    std::function<bool()> busy_;
};

// The form as the commands leave it.
class ScriptedForm final : public app::FormView {
  public:
    std::string correction_file_text;
    std::string report;  // kept when the box is hidden
    bool report_shown = false;
    int busy = 0;  // begin_busy calls not yet ended

    void set_correction_file_text(std::string_view text) override {
        correction_file_text = std::string(text);
    }
    void show_report(std::string_view text) override {
        report = std::string(text);
        report_shown = true;
    }
    void hide_report() override { report_shown = false; }
    void begin_busy() override { ++busy; }
    void end_busy() override { --busy; }
};

}  // namespace kalvenor::test
