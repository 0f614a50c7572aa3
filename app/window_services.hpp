#pragma once
// What the window asks of the desktop: file-open dialogs, message boxes and the
// state of the Shift key. QtWindowServices is the real thing; tests script their own.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kalvenor::app {

struct FileDialogRequest {
    QStringList filters;    // Qt's filter syntax; the first is selected the first time
    QString defaultSuffix;  // added to a typed name that has none
    QString file;           // the last confirmed path, empty the first time
    QString filter;         // the filter entry selected with it
};

struct FileChoice {
    QString file;    // full path
    QString filter;  // the filter entry selected when the choice was confirmed
};

class WindowServices {
  public:
    virtual ~WindowServices() = default;

    // Runs a modal file-open dialog; empty when the user cancels.
    virtual std::optional<FileChoice> openFile(QWidget* parent,
                                               const FileDialogRequest& request) = 0;
    // Modal message boxes with one OK button.
    virtual void showError(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void showInformation(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Whether Shift is down now.
    virtual bool shiftHeld() = 0;
};

}  // namespace kalvenor::app
