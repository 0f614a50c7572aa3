/*
 * A first, unmodified press of Enter or Return becomes click(); repeats while the key is held, and
 * presses with a modifier, go to QPushButton's own handling.
 */
#include "app/qt/push_button.hpp"

#include <QKeyEvent>

namespace kalvenor::app {

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace kalvenor::app
