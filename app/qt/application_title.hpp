#pragma once

#include <QString>

namespace kalvenor::app {

// The application's title from the program file's path, by the title rule, with Qt's
// lower case ("/opt/bin/Kalvenor.App.exe" gives "Kalvenor").
QString application_title(const QString& program_file_path);

}  // namespace kalvenor::app
