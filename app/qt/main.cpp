// The Kalvenor window: one form, run until it is closed.

#include <QApplication>

#include "app/qt/design_font.hpp"
#include "app/qt/main_form.hpp"
#include "app/qt/qt_window_services.hpp"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kalvenor::app::make_design_font_available();
    kalvenor::app::QtWindowServices services;
    kalvenor::app::TKalvenorMainForm form(services);
    services.set_parent(&form);
    form.show();
    return QApplication::exec();
}
