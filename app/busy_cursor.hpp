#pragma once

#include <QApplication>
#include <QCursor>

namespace kalvenor::app {

// The application's busy cursor for as long as the guard lives, on every way out.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace kalvenor::app
