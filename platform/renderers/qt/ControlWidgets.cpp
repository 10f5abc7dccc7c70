#include "platform/renderers/qt/ControlWidgets.h"

#include <QCloseEvent>

void LayerWindow::closeEvent(QCloseEvent* event) {
  // The window goes away only when the layer destroys it.
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}
