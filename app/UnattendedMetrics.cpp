/*
 * Collects the figures of an unattended run from the dialog state and the counters into one record
 * and has it written to the directory named by an environment variable. Nothing happens when the
 * variable is unset or empty, or when the run was not automatic.
 */
#include "app/UnattendedMetrics.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/ProgramTexts.h"
#include "platform/system/SystemTime.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "report/RunMetrics.h"
#include "resources/ControlIds.h"

void WriteUnattendedMetrics(const MainDialogState& dialog, const RunCounters& counters) {
  const char* directory = std::getenv(kMetricsDirectoryVariable);
  if (directory == nullptr || directory[0] == '\0' || !dialog.process->AutoRun) return;
  RunMetrics metrics;
  metrics.profile = dialog.process->ProfileName;
  metrics.storageMode = dialog.StorageMode;
  metrics.endTime = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  // Ticks are milliseconds: a start at 5000 and an end at 7500 give 2.5 seconds.
  metrics.durationSeconds = static_cast<double>(GetTickCount() - counters.startTick) / 1000.0;
  metrics.exitStatus = dialog.process->exitStatus;
  metrics.filesChecked = counters.current;
  metrics.bytesChecked = counters.bytesChecked;
  metrics.newFiles = counters.added;
  metrics.deletedFiles = counters.deleted;
  metrics.changedFiles = counters.changed;
  metrics.badFiles = counters.bad;
  // Counted from the error list itself, so the list must still be filled; without a window the
  // figure is 0.
  metrics.errorEntries = dialog.window != nullptr ? dialog.window->GetCount(kIdErrorsList) : 0;
  if (WriteMetricsFile(directory, metrics)) return;
  const std::string message =
      "Can't write to " + std::string(directory) + "/" + MetricsFileName(metrics.profile);
  ShowMessageBox(dialog.window, message.c_str(), kReportOutputTitle);
}
