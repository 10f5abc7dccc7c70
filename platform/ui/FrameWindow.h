#pragma once

#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Window.h"

class TDialog;

/// One item of a window's system menu.
struct MenuItem {
  unsigned command;  ///< 0 for a separator
  const char* text;
};

/// A frame window around a client dialog: caption, icon, system menu, outer placement.
class TFrameWindow : public TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* caption, TDialog* client, bool shrinkToClient);
  ~TFrameWindow() override;

  /// Creation attributes; Style holds WS_ flags.
  struct Attributes {
    unsigned Style;
  } Attr;

  /// Creates the client dialog and fits the frame around it when shrinking to the client.
  void SetupWindow() override;
  bool IdleAction(long idleCount) override;
  bool CanClose() override;

  TDialog* Client() const { return client_; }
  void SetIcon(const char* resourceName) { icon_ = resourceName ? resourceName : ""; }
  const std::string& Icon() const { return icon_; }
  /// The system menu; the layer keeps one copy per frame, reverting restores the standard items.
  std::vector<MenuItem>& GetSystemMenu(bool revert);
  /// Removes a menu item by command or position; answers whether an item was removed.
  bool RemoveMenu(unsigned item, unsigned flags);
  /// Outer rectangle in pixels on the desktop.
  Rect GetWindowRect() const { return rect_; }
  /// Moves and sizes the frame.
  bool SetWindowPos(int x, int y, int width, int height, unsigned flags);
  unsigned LastPositionFlags() const { return lastPositionFlags_; }

  /// Closes the frame (and its client) when CanClose grants it.
  void CloseWindow();
  /// Destroys the frame and its client.
  void Destroy();
  /// Called when the client dialog has been destroyed: the frame closes itself.
  void ClientDestroyed();

 private:
  TDialog* client_;
  bool shrinkToClient_;
  std::string icon_;
  std::vector<MenuItem> systemMenu_;
  Rect rect_;
  unsigned lastPositionFlags_ = 0;
};

/// The desktop window's rectangle in pixels.
Rect GetDesktopRect();
