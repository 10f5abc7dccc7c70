#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ProgramTypes.h"
#include "core/RunCounters.h"
#include "core/RunOutcome.h"
#include "engine/PathQueue.h"
#include "engine/RecordStore.h"
#include "engine/RunContext.h"
#include "tests/support/RecordingReporter.h"

/// The paths of a run in a sorted list; the targets' runs are not recursive, so an expansion
/// adds nothing.
class FuzzPathQueue : public PathQueue {
 public:
  size_t Count() const override { return paths_.size(); }
  std::string PathAt(size_t index) const override { return paths_.at(index); }
  bool TakeNext(std::string* path) override;
  void Expand(const char*, const Directory&, const DirectoryListing&) override {}
  /// Adds a drive-form path where its order puts it.
  void Add(const std::string& path);

 private:
  std::vector<std::string> paths_;
};

/// The options crc32, timeignore and badignore from the low three bits of an input's length: they
/// decide which findings rewrite stored data, and the length varies them. The files are read by
/// the run's own thread (readers 1): starting reader threads for every input would cost more than
/// the input, and the stored-file readers are the same either way.
Settings SettingsOfLength(size_t size);

/// What the engine works with for one input, without a dialog: a recording reporter whose Errors
/// list takes as many entries as the window's does, the check files (EveryPath) or the combined
/// file of the profile KORVELIN in c:\work\ (OneFile), the process's file table and read buffer
/// on the fuzz drive, the settings and the counters.
class FuzzRun {
 public:
  FuzzRun(StorageModeValue mode, const Settings& settings);
  ~FuzzRun();

  /// The run's context for the engine.
  const RunContext& Context() const { return context_; }
  /// Whether the run told a failure in a message or was asked to stop.
  bool Failed() const { return !reporter.messages.empty() || reporter.stopRequested; }

  Settings settings;
  RecordingReporter reporter;
  RunCounters counters;
  RunOutcome outcome;
  FuzzPathQueue paths;

 private:
  std::unique_ptr<RecordStore> store_;
  RunContext context_;
};
