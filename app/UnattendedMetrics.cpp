/*
 * Builds one RunMetrics record, either from a finished run's dialog state and counters or from a
 * bare exit status, and passes it to a shared writer. The writer looks up the target directory in
 * the environment on each call and counts an unset or empty variable as success, so false means
 * that a named directory did not get its file.
 */
#include "app/UnattendedMetrics.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/UnattendedOutput.h"
#include "platform/system/JournalStream.h"
#include "platform/system/SystemTime.h"
#include "platform/ui/Dialog.h"
#include "report/RunMetrics.h"
#include "resources/ControlIds.h"

namespace {
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool Write(const RunMetrics& metrics) {
  const char* directory = std::getenv(kMetricsDirectoryVariable);
  if (directory == nullptr || directory[0] == '\0') return true;
  std::string why;
  const Directory folder = OpenOutputDirectory(directory, &why);
  if (folder != nullptr && WriteMetricsFile(folder->Fd(), metrics)) return true;
  // OpenOutputDirectory sets why only when it fails, so a folder that opened but took no file
  // needs its reason set here.
  if (folder != nullptr) why = "it cannot be written";
  std::fprintf(stderr, "%s%sKorvelin Report Output: Can't write to %s/%s (%s): %s\n",
               StandardErrorLineStart(), StandardErrorPrefix(kJournalError), directory,
               MetricsFileName(metrics.profile).c_str(), kMetricsDirectoryVariable, why.c_str());
  std::fflush(stderr);
  return false;
}
}  // namespace

bool WriteUnattendedMetrics(const MainDialogState& dialog, const RunCounters& counters) {
  if (!dialog.process->AutoRun) return true;
  RunMetrics metrics;
  metrics.profile = dialog.process->ProfileName;
  metrics.storageMode = dialog.StorageMode;
  metrics.endTime = Now();
  // Ticks are milliseconds: a difference of 2500 is stored as 2.5.
  metrics.durationSeconds = static_cast<double>(GetTickCount() - counters.startTick) / 1000.0;
  metrics.exitStatus = dialog.process->exitStatus;
  metrics.filesChecked = counters.current;
  metrics.bytesChecked = counters.bytesChecked;
  metrics.newFiles = counters.added;
  metrics.deletedFiles = counters.deleted;
  metrics.changedFiles = counters.changed;
  metrics.badFiles = counters.bad;
  // Unlike the other counts, this one is read from the window's Errors list, and is 0 without a
  // window.
  metrics.errorEntries = dialog.window != nullptr ? dialog.window->GetCount(kIdErrorsList) : 0;
  return Write(metrics);
}

bool WriteNotStartedMetrics(const char* profile, int exitStatus, int storageMode) {
  RunMetrics metrics;
  metrics.profile = profile;
  metrics.storageMode = storageMode;
  metrics.endTime = Now();
  metrics.exitStatus = exitStatus;
  return Write(metrics);
}
