#pragma once

#include <QPointer>

#include <chrono>
#include <string>
#include <vector>

#include "platform/renderers/qt/ControlWidgets.h"

class ControlListModel;
class QWidget;
class TDialog;
class TFrameWindow;
class TWindow;

struct DialogFont;

// The Qt front end's own record of each layer window it shows; used only by its files.

struct QtControlView {
  QWidget* widget = nullptr;
  ControlListModel* model = nullptr;
  int closedHeight = 0;        // a drop-down list's height without its list
  int shownSelection = -2;     // the selection last scrolled into view
  std::string shownIcon;       // the icon resource last drawn
  std::chrono::steady_clock::time_point nextRows{};  // new rows wait until then while busy
  bool dirty = false;
};

struct QtWindowView {
  TWindow* window = nullptr;
  TDialog* dialog = nullptr;       // when the window is a dialog
  TFrameWindow* frame = nullptr;   // when the window is a frame
  QPointer<LayerWindow> widget;    // gone with its owner's widget when the owner goes first
  bool topLevel = false;
  const DialogFont* font = nullptr;
  std::vector<QtControlView> controls;
  std::vector<size_t> dirty;
  bool windowDirty = true;
  QObject* filter = nullptr;
};
