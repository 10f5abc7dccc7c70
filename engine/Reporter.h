#pragma once

#include <cstdint>

#include "core/ProgramTypes.h"
#include "engine/RunProgress.h"

/// Everything the engine tells during a run, and the answers it needs back: the one way out of
/// the engine. The dialog implements it over its result lists and caption; tests record it.
class Reporter : public RunProgress {
 public:

  /// Adds one line to the result list of category. realPath, when known, is the file system
  /// name of the file or directory the line is about. A list that refuses the line may stop the
  /// run (StopRequested then answers true).
  virtual void Report(ResultCategory category, const char* text, const char* realPath) = 0;
  /// The run begins: its results are shown from now on and its progress counts from zero.
  virtual void RunStarting() = 0;
  /// BytesRead (RunProgress): the reading threads call it too.
  /// Counts one file whose checksum is complete.
  virtual void FileChecked() = 0;
  /// Sets the run's status line.
  virtual void SetStatus(const char* text) = 0;
  /// Tells a failure that concerns the whole run, in a message box with the run's error title.
  virtual void ShowMessage(const char* text) = 0;
  /// Lets pending input be handled: once per path and after every block of every checksum.
  virtual void Pump() = 0;
  /// Takes the window's messages as Pump does, waiting first at most timeoutMs for something to
  /// happen: input, a stop signal, or WakeRunThread. For the run's thread while a worker has the
  /// result it needs. The default waits for WakeRunThread alone.
  virtual void WaitForTurn(int timeoutMs);
  /// WakeRunThread (RunProgress) ends the WaitForTurn running now, or makes the next one return
  /// at once.
  /// Whether the run is to stop: Abort, a signal, or an Errors list that refused an entry.
  virtual bool StopRequested() const = 0;
  /// Whether the stop came from a signal: then the file being read may be abandoned.
  virtual bool StopBySignal() const = 0;
  /// Whether the Errors list still accepts entries; the final status depends on it.
  virtual bool ErrorsListAccepts() const = 0;
};

/// The longest single wait of the run's thread for a worker's result. The worker wakes it when
/// the result is in, and input or a stop signal end the wait as well; this only bounds a turn.
constexpr int kResultWaitTurnMs = 20;

/// Adds prefix + path + name to the list of category.
void ReportJoined(Reporter& reporter, ResultCategory category, const char* prefix, const char* path,
                  const char* name, const char* realPath = nullptr);
