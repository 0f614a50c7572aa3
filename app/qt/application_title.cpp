/*
 * Converts between Qt's strings and the UTF-8 text that title_from_file_name works on, and lends
 * it QString::toLower as the lower-casing function.
 */
#include "app/qt/application_title.hpp"

#include <QFileInfo>

#include "app/qt/qt_text.hpp"
#include "app/window/title_rule.hpp"

namespace kalvenor::app {

QString application_title(const QString& program_file_path) {
    const std::string name = QFileInfo(program_file_path).fileName().toStdString();
    return QString::fromStdString(title_from_file_name(
        name, [](std::string_view text) { return qt_text(text).toLower().toStdString(); }));
}

}  // namespace kalvenor::app
