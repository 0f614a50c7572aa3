/*
 * Loads the packaged font file only when the family is missing; it must run after QApplication is
 * constructed, since QFontDatabase needs a GUI application.
 */
#include "app/qt/design_font.hpp"

#include <QFile>
#include <QFontDatabase>

#include "app/window/form_layout.hpp"

namespace kalvenor::app {

namespace {
constexpr char kPackagedTahoma[] = "/usr/share/wine/fonts/tahoma.ttf";
}

void make_design_font_available() {
    if (QFontDatabase::hasFamily(QString::fromLatin1(layout::kFontFamily))) return;
    if (QFile::exists(QString::fromLatin1(kPackagedTahoma))) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(kPackagedTahoma));
    }
}

}  // namespace kalvenor::app
