/*
 * A single request_ serves as both the dialog's input and its memory: execute() passes it to the
 * services and overwrites its file and filter only after a confirmed choice.
 */
#include "app/file_open_dialog.hpp"

#include <utility>

namespace kalvenor::app {

FileOpenDialog::FileOpenDialog(QStringList filters, QString defaultSuffix) {
    request_.filters = std::move(filters);
    request_.defaultSuffix = std::move(defaultSuffix);
}

std::optional<QString> FileOpenDialog::execute(WindowServices& services, QWidget* parent) {
    std::optional<FileChoice> choice = services.openFile(parent, request_);
    if (!choice) return std::nullopt;
    request_.file = choice->file;
    request_.filter = choice->filter;
    return request_.file;
}

}  // namespace kalvenor::app
