/*
 * Cuts the title out of the program file's path; a name that begins with a full stop gives an
 * empty title.
 */
#include "app/application_title.hpp"

#include <QFileInfo>

namespace kalvenor::app {

QString application_title(const QString& program_file_path) {
    QString name = QFileInfo(program_file_path).fileName();
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0) name.truncate(stop);
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

}  // namespace kalvenor::app
