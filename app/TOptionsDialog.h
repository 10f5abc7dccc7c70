#pragma once

#include <span>

#include "core/ProgramTypes.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

/// One check box of the options dialog and the setting it switches.
struct OptionBox {
  int id;
  int Settings::*flag;
};

/// The five check boxes in the order their marks are set.
extern const OptionBox kOptionBoxes[5];

/// Inverts flag and sets the mark of check box id to its new value. The automatic check box
/// has already inverted its own mark on the click, so mark and flag agree afterwards.
void ToggleOption(TDialog& dialog, int id, int& flag);

/// The options dialog: five check boxes that switch the settings at once, for the next run of
/// this process. Every way of closing it keeps the changes.
class TOptionsDialog : public TDialog {
 public:
  TOptionsDialog(TWindow* parent, const char* templateName, Settings& settings);
  ~TOptionsDialog() override;

  void SetupWindow() override;
  bool DispatchCommand(int id, int notification) override;

  // Command handlers, in the order of the command table: Close ends the dialog with the cancel
  // command's result code, each check box toggles its option.
  void CmClose();
  void CmCrc32();
  void CmTextOut();
  void CmTimeIgnore();
  void CmBadIgnore();
  void CmLogFile();

  /// The command table, in its order.
  static std::span<const CommandEntry<TOptionsDialog>> CommandTable();

 private:
  Settings& settings_;
};
