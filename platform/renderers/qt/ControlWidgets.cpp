#include "platform/renderers/qt/ControlWidgets.h"

#include <QCloseEvent>
#include <QPainter>

void LayerWindow::closeEvent(QCloseEvent* event) {
  // The window goes away only when the layer destroys it.
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

void InvisibleButton::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(palette().color(QPalette::WindowText));
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
