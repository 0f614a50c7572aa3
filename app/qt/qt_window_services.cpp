#include "app/qt/qt_window_services.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include "app/qt/qt_text.hpp"

namespace kalvenor::app {

namespace {

void show_box(QMessageBox::Icon icon, QWidget* parent, std::string_view caption,
              std::string_view text) {
    QMessageBox box(icon, qt_text(caption), qt_text(text), QMessageBox::Ok, parent);
    // Paths and messages are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

QStringList qt_name_filters(const std::vector<FileFilter>& filters) {
    QStringList entries;
    for (const FileFilter& filter : filters) {
        entries << qt_text(filter.name) + QStringLiteral(" (") +
                       qt_text(filter.patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries;
}

void configure_open_dialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist; the command that opens it says what went wrong.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The entries show their names, not their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = qt_name_filters(request.filters);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(qt_text(request.default_suffix));
    if (request.filter < static_cast<std::size_t>(filters.size())) {
        dialog.selectNameFilter(filters[static_cast<qsizetype>(request.filter)]);
    }
    if (!request.file.empty()) {
        const QString file = qt_text(request.file);
        dialog.setDirectory(QFileInfo(file).absolutePath());
        dialog.selectFile(file);
    }
}

std::optional<FileChoice> QtWindowServices::open_file(const FileDialogRequest& request) {
    QFileDialog dialog(parent_);
    configure_open_dialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    // With the patterns hidden the dialog names the entry by its name alone.
    const QString selected = dialog.selectedNameFilter();
    const QStringList entries = qt_name_filters(request.filters);
    std::size_t filter = 0;
    for (std::size_t i = 0; i < request.filters.size(); ++i) {
        if (selected == qt_text(request.filters[i].name) ||
            selected == entries[static_cast<qsizetype>(i)]) {
            filter = i;
        }
    }
    return FileChoice{files.front().toStdString(), filter};
}

void QtWindowServices::show_error(std::string_view caption, std::string_view text) {
    show_box(QMessageBox::Critical, parent_, caption, text);
}

void QtWindowServices::show_information(std::string_view caption, std::string_view text) {
    show_box(QMessageBox::Information, parent_, caption, text);
}

void QtWindowServices::show_warning(std::string_view caption, std::string_view text) {
    show_box(QMessageBox::Warning, parent_, caption, text);
}

bool QtWindowServices::ask_yes_no(std::string_view caption, std::string_view text) {
    QMessageBox box(QMessageBox::Question, qt_text(caption), qt_text(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    // Enter and Escape both answer No: only a deliberate Yes goes on.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtWindowServices::shift_held() {
    // The key's state at this moment, asked of the window system, not the modifiers
    // of the last input event the window happened to receive.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

}  // namespace kalvenor::app
