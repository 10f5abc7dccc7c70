#include "platform/renderers/qt/ControlWidgets.h"

#include <QCloseEvent>
#include <QPainter>

void LayerWindow::closeEvent(QCloseEvent* event) {
  // The window goes away only when the layer destroys it.
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

bool LayerWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Activation gives the focus back with a reason that hides its mark; it is shown again.
  if (isWindow() && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = focusWidget()) focused->update();
  }
  return handled;
}

void InvisibleButton::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(palette().color(QPalette::WindowText));
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
