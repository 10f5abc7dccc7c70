#pragma once

#include <cstddef>

#include "platform/ui/Geometry.h"

class TApplication;
class TDialog;
class TWindow;
struct Control;
struct DialogTemplate;

/// Sizes that convert a dialog's units to pixels and fit a frame around its client.
struct DialogMetrics {
  int averageCharWidth = 6;  ///< one horizontal dialog unit is a quarter of it
  int charHeight = 13;       ///< one vertical dialog unit is an eighth of it
  int frameLeft = 4, frameTop = 23, frameRight = 4, frameBottom = 4;  ///< frame around the client
};

/// Converts a length in horizontal dialog units to pixels.
inline int DialogUnitsToPixelsX(int units, const DialogMetrics& m) {
  return units * m.averageCharWidth / 4;
}
/// Converts a length in vertical dialog units to pixels.
inline int DialogUnitsToPixelsY(int units, const DialogMetrics& m) {
  return units * m.charHeight / 8;
}

/// A front end: shows the state the layer holds and turns user input into the layer's messages.
/// The headless renderer shows nothing; the Qt renderer draws real windows.
class Renderer {
 public:
  virtual ~Renderer() = default;

  /// Metrics of the dialog font of a template.
  virtual DialogMetrics Metrics(const DialogTemplate& dialogTemplate) = 0;
  /// The desktop's rectangle in pixels.
  virtual Rect DesktopRect() = 0;

  virtual void WindowCreated(TWindow&) {}
  virtual void WindowShown(TWindow&) {}
  virtual void WindowDestroyed(TWindow&) {}
  /// Caption, icon or outer placement of a window changed.
  virtual void WindowChanged(TWindow&) {}
  /// Text, mark, visibility, enabled state, placement, selection or focus of a control changed.
  virtual void ControlChanged(TDialog&, const Control&) {}
  virtual void ListInserted(TDialog&, const Control&, size_t /*index*/) {}
  virtual void ListErased(TDialog&, const Control&, size_t /*index*/) {}
  virtual void ListCleared(TDialog&, const Control&) {}
  /// A repaint at once was asked for.
  virtual void Repaint(TWindow&) {}
  virtual void ModalBegins(TDialog&) {}
  virtual void ModalEnds(TDialog&) {}

  /// Delivers pending user input as the layer's messages; waits for input first when wait is set.
  virtual void DeliverInput(TApplication& application, bool wait) = 0;
  /// For a turn of long work that waits: returns when input has arrived (delivered as the
  /// layer's messages), when application's wake-up descriptor is readable (Wake, a stop signal),
  /// or after timeoutMs. Without input of its own a renderer waits on the descriptor alone.
  virtual void AwaitInput(TApplication& application, int timeoutMs);
  /// Shows a modal message box with one OK button and returns when it is answered.
  virtual void ShowMessageBox(TWindow* owner, const char* text, const char* title) = 0;
  /// Whether ShowMessageBox waits for someone to answer it (a window does; headless does not).
  virtual bool MessageBoxesWait() const { return true; }
  /// Asks a modal question with Yes and No buttons; true for Yes. A renderer without a user
  /// answers Yes at once.
  virtual bool AskYesNo(TWindow* /*owner*/, const char* /*text*/, const char* /*title*/) { return true; }
  /// Tells the user of something that ended while they were elsewhere: a desktop notification
  /// when owner's window is not the active one; nothing where there is no desktop.
  virtual void NotifyIfInactive(TWindow* /*owner*/, const char* /*summary*/, const char* /*body*/) {}
};

/// Sets the renderer the layer uses from now on (the process entry and tests do this).
void SetRenderer(Renderer* renderer);
/// The renderer in use; a headless one when none was set.
Renderer& CurrentRenderer();
