#pragma once

#include "core/MainDialogState.h"
#include "engine/Reporter.h"

class EventLoop;

/// The engine's reporter over the main dialog: findings go to the five result lists (with their
/// order, limits and failure messages), the status to the caption, messages to message boxes
/// owned by the dialog, and the answers come from the dialog's shared flags. The run's thread
/// waits for the workers in the message loop running when the reporter was made, if any.
class DialogReporter : public Reporter {
 public:
  explicit DialogReporter(MainDialogState& dialog);

  void Report(ResultCategory category, const char* text, const char* realPath) override;
  void RunStarting() override;
  void BytesRead(uint64_t bytes) override;
  void FileChecked() override;
  void SetStatus(const char* text) override;
  void ShowMessage(const char* text) override;
  void Pump() override;
  void WaitForTurn(int timeoutMs) override;
  void WakeRunThread() override;
  bool StopRequested() const override { return dialog_.StopRequested != 0; }
  bool StopBySignal() const override { return dialog_.StopRequested != 0 && dialog_.stopBySignal; }
  bool ErrorsListAccepts() const override { return dialog_.listEnabled[ResultErrors] != 0; }

 private:
  MainDialogState& dialog_;
  // Taken once on the run's thread, so that the workers never look at which loop runs.
  EventLoop* const loop_;
};
