#pragma once

#include <memory>

#include "app/DialogPathQueue.h"
#include "app/DialogReporter.h"
#include "core/MainDialogState.h"
#include "core/RunCounters.h"
#include "engine/RecordStore.h"
#include "engine/RunContext.h"

/// One run of the engine for the main dialog: its reporter and path queue over the dialog, and
/// the store of the dialog's `StorageMode`, the one place where the mode is chosen.
class DialogRun {
 public:
  DialogRun(MainDialogState& dialog, RunCounters& counters);
  ~DialogRun();

  /// What the engine works with, for running single steps.
  RunContext& Context() { return context_; }
  /// The whole run over `PathList`, with `Recursive`; fills `runOutcome`.
  void Run();

 private:
  MainDialogState& dialog_;
  DialogReporter reporter_;
  DialogPathQueue paths_;
  std::unique_ptr<RecordStore> store_;
  RunContext context_;
};

/// The run behind Begin: `RunCheck` over the dialog, counting into counters.
void RunDialogCheck(MainDialogState& dialog, RunCounters& counters);
