/*
 * Runs a frame window whose life is tied to its client dialog. SetupWindow creates the client and
 * can size the frame around it, idle work and CanClose are passed on to it, and destroying either
 * one takes the other down. The frame also keeps its rectangle and system menu itself and reports
 * changes to the renderer only while the window exists.
 */
#include "platform/ui/FrameWindow.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WindowConstants.h"

namespace {
std::vector<MenuItem> StandardSystemMenu() {
  return {{SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
          {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, ""},
          {SC_CLOSE, "&Close"}};
}
}  // namespace

TFrameWindow::TFrameWindow(TWindow* parent, const char* caption, TDialog* client,
                           bool shrinkToClient)
    : TWindow(parent),
      Attr{WS_OVERLAPPEDWINDOW},
      client_(client),
      shrinkToClient_(shrinkToClient),
      systemMenu_(StandardSystemMenu()) {
  caption_ = caption ? caption : "";
  // The client needs this link to find the frame when it is destroyed.
  if (client_ != nullptr) client_->parent_ = this;
}

// The frame owns its client, so the client has to be allocated with new and not deleted elsewhere.
TFrameWindow::~TFrameWindow() { delete client_; }

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (client_ == nullptr) return;
  client_->Create();
  if (!shrinkToClient_) return;
  const DialogTemplate& dialog = client_->Template();
  // The dialog's size is in dialog units, so it is converted with the renderer's metrics before
  // the frame's pixel borders are added. The top left corner stays where it was.
  DialogMetrics metrics = CurrentRenderer().Metrics(dialog);
  int width = DialogUnitsToPixelsX(dialog.width, metrics) + metrics.frameLeft + metrics.frameRight;
  int height =
      DialogUnitsToPixelsY(dialog.height, metrics) + metrics.frameTop + metrics.frameBottom;
  rect_ = Rect{rect_.left, rect_.top, rect_.left + width, rect_.top + height};
}

bool TFrameWindow::IdleAction(long idleCount) {
  bool more = TWindow::IdleAction(idleCount);
  // The client's call stands first in the expression; after a true "more" it would be skipped and
  // the client would get no idle time.
  if (client_ != nullptr && client_->IsWindow()) more = client_->IdleAction(idleCount) || more;
  return more;
}

bool TFrameWindow::CanClose() {
  return client_ == nullptr || !client_->IsWindow() || client_->CanClose();
}

std::vector<MenuItem>& TFrameWindow::GetSystemMenu(bool revert) {
  if (revert) systemMenu_ = StandardSystemMenu();
  return systemMenu_;
}

bool TFrameWindow::RemoveMenu(unsigned item, unsigned flags) {
  // By position, item is an index into the current menu, so each removal shifts the later items
  // down by one. By command, the first match goes.
  if (flags & MF_BYPOSITION) {
    if (item >= systemMenu_.size()) return false;
    systemMenu_.erase(systemMenu_.begin() + item);
  } else {
    auto found = std::find_if(systemMenu_.begin(), systemMenu_.end(),
                              [item](const MenuItem& entry) { return entry.command == item; });
    if (found == systemMenu_.end()) return false;
    systemMenu_.erase(found);
  }
  if (IsWindow()) CurrentRenderer().WindowChanged(*this);
  return true;
}

bool TFrameWindow::SetWindowPos(int x, int y, int width, int height, unsigned flags) {
  // Each flag keeps the old value and ignores the argument: a 300 by 200 frame at 10, 20 given 400
  // by 250 with SWP_NOMOVE becomes 10, 20, 410, 270.
  int newWidth = (flags & SWP_NOSIZE) ? rect_.Width() : width;
  int newHeight = (flags & SWP_NOSIZE) ? rect_.Height() : height;
  int newX = (flags & SWP_NOMOVE) ? rect_.left : x;
  int newY = (flags & SWP_NOMOVE) ? rect_.top : y;
  rect_ = Rect{newX, newY, newX + newWidth, newY + newHeight};
  lastPositionFlags_ = flags;
  if (IsWindow()) CurrentRenderer().WindowChanged(*this);
  return true;
}

void TFrameWindow::CloseWindow() {
  if (IsWindow() && CanClose()) Destroy();
}

void TFrameWindow::Destroy() {
  if (!IsWindow()) return;
  if (client_ != nullptr && client_->IsWindow()) {
    // Destroying the client calls ClientDestroyed, which comes back here.
    client_->Destroy(IDCANCEL);
    // The client's callback has normally finished the frame by now, and going on would report its
    // destruction to the renderer twice.
    if (!IsWindow()) return;
  }
  MarkDestroyed();
  MarkVisible(false);
  CurrentRenderer().WindowDestroyed(*this);
}

// Reached from TDialog::Destroy, when the client is already gone, so only the frame's own state is
// left to end.
void TFrameWindow::ClientDestroyed() {
  if (!IsWindow()) return;
  MarkDestroyed();
  MarkVisible(false);
  CurrentRenderer().WindowDestroyed(*this);
}

Rect GetDesktopRect() { return CurrentRenderer().DesktopRect(); }
