#pragma once

#include <span>

#include "core/MainDialogState.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

/// The main dialog: the selection view and the result view of one run, with the fields that the
/// handlers of every layer share.
class TTestDialog : public TDialog, public MainDialogState, public MainDialogView {
 public:
  TTestDialog(TWindow* parent, const char* templateName, ProcessValues& process);
  ~TTestDialog() override;

  bool IdleAction(long idleCount) override;
  void SetupWindow() override;
  bool DispatchCommand(int id, int notification) override;

  // View operations that the run calls.
  void SetStatusText(const char* text) override;
  void ShowResultView() override;
  void HideRunControls() override;
  void ShowCloseButton() override;
  void CloseMainDialog() override;

  // Command handlers, in the order of the command table.
  void CmNothing();
  void CmAbout();
  void CmRecursive();
  void CmSavePaths();
  void CmBegin();
  void CmOptions();
  void CmAddPath();
  void CmHelp();
  void CmQuit();
  void CmDriveChanged();
  void CmDirectoryChanged();
  void CmPathSelected();
  void CmClose();
  void CmAbort();
  void CmEnlargeNew();
  void CmEnlargeDeleted();
  void CmEnlargeChanged();
  void CmEnlargeBad();
  void CmEnlargeErrors();

  /// The command table, in its order.
  static std::span<const CommandEntry<TTestDialog>> CommandTable();
};
