#pragma once
// A file-open dialog as the window keeps it between commands: its filters and default
// extension, and the last confirmed file and filter entry, with which it opens again.

#include <QString>
#include <QStringList>
#include <optional>

#include "app/window_services.hpp"

class QWidget;

namespace kalvenor::app {

class FileOpenDialog {
  public:
    FileOpenDialog(QStringList filters, QString defaultSuffix);

    // The chosen file's full path, remembered with its filter entry; empty when the
    // user cancels, which changes nothing.
    std::optional<QString> execute(WindowServices& services, QWidget* parent);

    const QString& fileName() const { return request_.file; }
    const QString& selectedFilter() const { return request_.filter; }
    const QStringList& filters() const { return request_.filters; }
    const QString& defaultSuffix() const { return request_.defaultSuffix; }

  private:
    FileDialogRequest request_;
};

}  // namespace kalvenor::app
