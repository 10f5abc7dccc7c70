#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Window.h"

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
  /// Adds texts as AddString of each in turn would: the same entries in the same order, the
  /// additions ending at the first text the list refuses. A sorted list takes them in name order,
  /// sorted once (equal names keep their order), so that each one sorts after every entry already
  /// there when the list starts empty or the texts all sort after it: no search and no entries to
  /// move. Returns how many texts were added.
  size_t AddStrings(int id, std::vector<std::string> texts);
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
