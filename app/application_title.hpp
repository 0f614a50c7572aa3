#pragma once

#include <QString>

namespace kalvenor::app {

// The application's title, the caption of its message boxes: the program file's name
// without folder and without everything from its first full stop, every letter after
// the first in lower case ("/opt/bin/Kalvenor.App.exe" gives "Kalvenor").
QString application_title(const QString& program_file_path);

}  // namespace kalvenor::app
