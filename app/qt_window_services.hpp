#pragma once
// The window's services on the real desktop: Qt's own file dialog (the same on every
// platform), QMessageBox, and the keyboard state as the window system reports it.

#include "app/window_services.hpp"

class QFileDialog;

namespace kalvenor::app {

// Sets up an open dialog as the window's dialogs are: names-only filter entries, a
// default extension, and the last confirmed file and filter entry.
void configure_open_dialog(QFileDialog& dialog, const FileDialogRequest& request);

class QtWindowServices final : public WindowServices {
  public:
    std::optional<FileChoice> openFile(QWidget* parent, const FileDialogRequest& request) override;
    void showError(QWidget* parent, const QString& caption, const QString& text) override;
    void showInformation(QWidget* parent, const QString& caption, const QString& text) override;
    bool shiftHeld() override;
};

}  // namespace kalvenor::app
