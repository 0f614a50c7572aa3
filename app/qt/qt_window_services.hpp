#pragma once
// The window's services on the real desktop: Qt's own file dialog (the same on every
// platform), QMessageBox, and the keyboard state as the window system reports it.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/window/window_services.hpp"

class QFileDialog;

namespace kalvenor::app {

// The filter entries in Qt's "name (patterns)" form.
QStringList qt_name_filters(const std::vector<FileFilter>& filters);

// Sets up an open dialog as the window's dialogs are: names-only filter entries, a
// default extension, and the last confirmed file and filter entry.
void configure_open_dialog(QFileDialog& dialog, const FileDialogRequest& request);

class QtWindowServices final : public WindowServices {
  public:
    // The window the dialogs and boxes belong to.
    void set_parent(QWidget* parent) { parent_ = parent; }

    std::optional<FileChoice> open_file(const FileDialogRequest& request) override;
    void show_error(std::string_view caption, std::string_view text) override;
    void show_information(std::string_view caption, std::string_view text) override;
    void show_warning(std::string_view caption, std::string_view text) override;
    bool ask_yes_no(std::string_view caption, std::string_view text) override;
    bool shift_held() override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace kalvenor::app
