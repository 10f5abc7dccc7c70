#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Geometry.h"

class TApplication;

/// Base of every window: a parent, a caption, created and destroyed states, and the hooks the
/// message loop calls.
class TWindow {
 public:
  explicit TWindow(TWindow* parent);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  /// Called once when the window has been created, before it is shown.
  virtual void SetupWindow();
  /// Idle processing; answers whether more idle calls are wanted.
  virtual bool IdleAction(long idleCount);
  /// Asked before the window closes; the base grants it.
  virtual bool CanClose();

  TWindow* Parent() const { return parent_; }
  /// True between creation and destruction.
  bool IsWindow() const { return created_ && !destroyed_; }
  bool IsVisible() const { return visible_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const char* caption);
  /// Repaints the window at once.
  void UpdateWindow();

 protected:
  void MarkCreated() { created_ = true; }
  void MarkDestroyed() { destroyed_ = true; }
  void MarkVisible(bool visible) { visible_ = visible; }
  std::string caption_;

 private:
  TWindow* parent_;
  bool created_ = false;
  bool destroyed_ = false;
  bool visible_ = false;
  friend class TFrameWindow;
  friend class TApplication;
};

/// A dialog built from a template: controls addressed by id whose state the layer holds, and a
/// command table for the commands its controls send.
class TDialog : public TWindow {
 public:
  TDialog(TWindow* parent, const char* templateName);
  ~TDialog() override;

  const DialogTemplate& Template() const { return *template_; }

  /// Creates the dialog's window and controls and runs its set-up step (modeless or client use).
  bool Create();
  /// Runs the dialog modally: creates it, runs the loop until it closes, returns its result code.
  int Execute();
  /// Closes the dialog with a result code when CanClose grants it.
  void CloseWindow(int resultCode);
  /// Destroys the dialog's window at once with a result code.
  void Destroy(int resultCode);
  /// True while the dialog runs modally.
  bool IsModal() const { return modal_; }
  int ResultCode() const { return resultCode_; }

  /// Looks the command up in the dialog's command table; the base closes the dialog on the OK and
  /// cancel commands. Answers whether an entry was found.
  virtual bool DispatchCommand(int id, int notification);

  // Controls by id, found in constant time. Operations on an unknown id do nothing and report
  // failure.
  Control* FindControl(int id);
  const Control* FindControl(int id) const;
  std::span<Control> Controls() { return controls_; }
  std::span<const Control> Controls() const { return controls_; }

  void SetItemText(int id, const char* text);
  std::string ItemText(int id) const;
  void ShowItem(int id, bool show);
  void EnableItem(int id, bool enable);
  bool IsItemVisible(int id) const;
  bool IsItemEnabled(int id) const;
  void SetCheck(int id, int state);
  int GetCheck(int id) const;
  /// Adds a text: sorted lists insert it in order, others append it. Returns its index, LB_ERR or
  /// LB_ERRSPACE.
  int AddString(int id, const char* text);
  /// Inserts a text at an index (-1 appends). Returns its index, LB_ERR or LB_ERRSPACE.
  int InsertString(int id, int index, const char* text);
  /// Deletes entry index. Returns the number of entries left, or LB_ERR.
  int DeleteString(int id, int index);
  /// Removes every entry.
  void ResetContent(int id);
  /// Number of entries, or LB_ERR.
  int GetCount(int id) const;
  /// Copies entry index into buffer (cut to capacity - 1). Returns its full length, or LB_ERR.
  int GetText(int id, int index, char* buffer, size_t capacity) const;
  /// Text of entry index, or an empty text.
  std::string GetText(int id, int index) const;
  /// Records the file system path of what entry index is about (nullptr or empty: none), for
  /// the user to copy or open. Returns LB_ERR on a bad index, otherwise 0.
  int SetItemFilePath(int id, int index, const char* path);
  /// The file system path recorded for entry index, or an empty text.
  std::string ItemFilePath(int id, int index) const;
  /// Selected entry, or LB_ERR when none.
  int GetSelIndex(int id) const;
  /// Selects entry index (-1 clears); the entry is scrolled into view. Returns LB_ERR on a bad index.
  int SetSelIndex(int id, int index);
  Rect GetPlacement(int id) const;
  void SetPlacement(int id, const Rect& placement);
  /// Gives a control the keyboard focus.
  void SetFocusItem(int id);
  /// The control with the keyboard focus, 0 for none.
  int FocusedItem() const { return focus_; }

  /// Tells the renderer that a control's state changed.
  void NotifyChanged(const Control& control);

 private:
  static constexpr int64_t kMaxIndexedIdSpan = 65536;
  // Builds slotOfId_ for the controls just made.
  void IndexControls();

  const DialogTemplate* template_;
  std::vector<Control> controls_;
  // For ids from lowestId_ on: 1 + the index of the first control of that id, 0 for none; made
  // with controls_.
  std::vector<unsigned> slotOfId_;
  int lowestId_ = 0;
  int focus_ = 0;
  int resultCode_ = 0;
  bool modal_ = false;
};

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
