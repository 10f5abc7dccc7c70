#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Reporter.h"

/// The engine's reporter in tests: records every entry, status and message, answers the stop
/// questions from its fields, and stands in for the result lists' limit on the Errors list.
class RecordingReporter : public Reporter {
 public:
  /// One result list entry.
  struct Entry {
    int category;
    std::string text;
    std::string realPath;  ///< "" when the engine gave none
  };

  void Report(ResultCategory category, const char* text, const char* realPath) override;
  void RunStarting() override {
    runStarts += 1;
    bytesRead = 0;
    filesChecked = 0;
  }
  void BytesRead(uint64_t bytes) override { bytesRead.fetch_add(bytes, std::memory_order_relaxed); }
  void FileChecked() override { filesChecked.fetch_add(1, std::memory_order_relaxed); }
  void SetStatus(const char* text) override { statuses.emplace_back(text); }
  void ShowMessage(const char* text) override { messages.emplace_back(text); }
  void Pump() override;
  bool StopRequested() const override { return stopRequested; }
  bool StopBySignal() const override { return stopRequested && stopBySignal; }
  bool ErrorsListAccepts() const override { return errorsAccepted; }

  /// The texts of one list's entries, in order.
  std::vector<std::string> Entries(int category) const;

  std::vector<Entry> entries;
  std::vector<std::string> statuses;
  std::vector<std::string> messages;
  int runStarts = 0;
  /// The progress told since the run began (the reading threads add to bytesRead).
  std::atomic<uint64_t> bytesRead{0};
  std::atomic<uint64_t> filesChecked{0};
  long pumps = 0;
  /// Called at every pump, after it is counted.
  std::function<void()> onPump;
  bool stopRequested = false;
  bool stopBySignal = false;
  bool errorsAccepted = true;
  /// The Errors list refuses an entry beyond this many, and the run is then asked to stop.
  size_t errorsCapacity = static_cast<size_t>(-1);

 private:
  // The Errors entries among entries, counted as far as counted_ without a pass over all.
  size_t ErrorsCount();
  size_t counted_ = 0;
  size_t errorsCount_ = 0;
};
