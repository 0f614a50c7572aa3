#include "app/qt_window_services.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace kalvenor::app {

namespace {

void show_box(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
              const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // Paths and messages are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void configure_open_dialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist; the command that opens it says what went wrong.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The entries show their names, not their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.filter.isEmpty()) dialog.selectNameFilter(request.filter);
    if (!request.file.isEmpty()) {
        dialog.setDirectory(QFileInfo(request.file).absolutePath());
        dialog.selectFile(request.file);
    }
}

std::optional<FileChoice> QtWindowServices::openFile(QWidget* parent,
                                                     const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    configure_open_dialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return FileChoice{files.front(), dialog.selectedNameFilter()};
}

void QtWindowServices::showError(QWidget* parent, const QString& caption, const QString& text) {
    show_box(QMessageBox::Critical, parent, caption, text);
}

void QtWindowServices::showInformation(QWidget* parent, const QString& caption,
                                       const QString& text) {
    show_box(QMessageBox::Information, parent, caption, text);
}

bool QtWindowServices::shiftHeld() {
    // The key's state at this moment, asked of the window system, not the modifiers
    // of the last input event the window happened to receive.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

}  // namespace kalvenor::app
