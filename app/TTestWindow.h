#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Window.h"

/// The main window: a fixed-size frame around the main dialog, centred on the desktop, whose
/// system menu has no Close item.
class TTestWindow : public TFrameWindow {
 public:
  TTestWindow(TWindow* parent, const char* caption, TDialog* client, bool shrinkToClient);
  ~TTestWindow() override;

  bool IdleAction(long idleCount) override;
  void SetupWindow() override;
  /// A close request from outside is refused while a loop pumps messages.
  bool CanClose() override;
};

/// The frame's top-left corner that centres a frame of that size on the desktop.
void CentreOnDesktop(const Rect& desktop, int width, int height, int* x, int* y);
