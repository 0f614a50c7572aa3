#pragma once
// The window's push button: pressed by a click, by Space, and by Enter or Return
// while it has the focus, as a button is pressed on the desktop the window was
// designed for. Neither button is a default button, so Enter presses only the
// focused one.

#include <QPushButton>

namespace kalvenor::app {

class PushButton : public QPushButton {
  public:
    PushButton(const QString& text, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kalvenor::app
