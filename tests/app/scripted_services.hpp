#pragma once
// The window's services as a test scripts them: the dialogs answer from a queue,
// message boxes are recorded instead of shown, and Shift is a flag.

#include <QGuiApplication>
#include <QStringList>
#include <deque>
#include <vector>

#include "app/qt_text.hpp"
#include "app/window_services.hpp"

namespace kalvenor::test {

struct ShownBox {
    enum class Kind { Error, Information, Warning, Question };
    Kind kind;
    QString caption;
    QString text;
    bool busyCursor;  // whether the busy cursor was still up when the box came
};

class ScriptedServices final : public app::WindowServices {
  public:
    bool shift = false;
    std::deque<std::optional<app::FileChoice>> answers;  // the next dialogs' answers
    std::vector<app::FileDialogRequest> requests;        // what each dialog opened with
    std::vector<ShownBox> boxes;
    QStringList calls;     // "shift", "open", "error", "information", "warning", "question"
    std::deque<bool> yes;  // the next questions' answers; No when none is left

    void choose(const QString& file, std::size_t filter) {
        answers.push_back(app::FileChoice{file.toStdString(), filter});
    }
    void cancel() { answers.push_back(std::nullopt); }

    std::optional<app::FileChoice> open_file(const app::FileDialogRequest& request) override {
        calls << QStringLiteral("open");
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;  // an unscripted dialog shows in `calls`
        const bool cancelled = !answers.front().has_value();
        const app::FileChoice choice = cancelled ? app::FileChoice{} : *answers.front();
        answers.pop_front();
        if (cancelled) return std::nullopt;
        return choice;
    }
    void show_error(std::string_view caption, std::string_view text) override {
        calls << QStringLiteral("error");
        boxes.push_back({ShownBox::Kind::Error, app::qt_text(caption), app::qt_text(text), busy()});
    }
    void show_information(std::string_view caption, std::string_view text) override {
        calls << QStringLiteral("information");
        boxes.push_back(
            {ShownBox::Kind::Information, app::qt_text(caption), app::qt_text(text), busy()});
    }
    void show_warning(std::string_view caption, std::string_view text) override {
        calls << QStringLiteral("warning");
        boxes.push_back(
            {ShownBox::Kind::Warning, app::qt_text(caption), app::qt_text(text), busy()});
    }
    bool ask_yes_no(std::string_view caption, std::string_view text) override {
        calls << QStringLiteral("question");
        boxes.push_back(
            {ShownBox::Kind::Question, app::qt_text(caption), app::qt_text(text), busy()});
        if (yes.empty()) return false;
        const bool answer = yes.front();
        yes.pop_front();
        return answer;
    }
    bool shift_held() override {
        calls << QStringLiteral("shift");
        return shift;
    }

  private:
    static bool busy() { return QGuiApplication::overrideCursor() != nullptr; }
};

}  // namespace kalvenor::test
