#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ProgramTypes.h"
#include "core/RunCounters.h"
#include "engine/ReadDirectory.h"
#include "engine/RecordStore.h"
#include "engine/RunContext.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TemporaryDirectory.h"

/// A temporary directory that is drive c: with the working directory c:\work\, a recording
/// reporter, a store (check files in every path unless a test chooses the combined file), and
/// the process's file table and read buffer: what the engine works with during a run. Local time
/// is UTC, so that packed dates and times are the same on every machine.
class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture();
  ~EngineFixture() override;

  /// The drive-form path of a directory below the drive root ("" for the root): "c:\a\b\".
  static std::string DrivePath(const std::string& relative);
  /// Writes a file below the drive root ("a/b.txt") and returns its real path.
  std::string Write(const std::string& relative, const std::string& content);
  /// Sets the last-write time of a file below the drive root to seconds since the epoch (UTC).
  void SetTime(const std::string& relative, int64_t unixSeconds);
  /// Makes a directory below the drive root.
  void MakeDirectory(const std::string& relative);
  /// Reads a file below the drive root, its bytes as they are on disk.
  std::string Read(const std::string& relative) const { return root.ReadFile(relative); }
  bool Exists(const std::string& relative) const { return root.Exists(relative); }
  /// The hidden names (leading dot) in the directory relative: a temporary left behind shows here.
  std::vector<std::string> HiddenNames(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() / relative)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') names.push_back(name);
    }
    return names;
  }
  /// The entries of one result list.
  std::vector<std::string> Entries(int category) const { return reporter.Entries(category); }
  /// Entries of all five lists, each as "<category>:<text>", New first and Errors last.
  std::vector<std::string> AllEntries() const;

  /// Makes the store of a storage mode the one the engine works with (the combined file of the
  /// profile KORVELIN in c:\work\ for OneFile).
  void UseStore(StorageModeValue mode);
  /// What the engine works with.
  RunContext Context() {
    return RunContext{reporter, *store, *process.fileTable, process.ReadBuffer, process.settings, counters};
  }
  /// ReadDirectory of a drive-form path with the store's names.
  DirectoryScan ReadDirectoryOf(const char* path) {
    return ReadDirectory(reporter, *process.fileTable, path, store->NamesIn(path, nullptr));
  }

  /// Runs work, calling onPump at every pump the engine makes; returns the number of pumps.
  long CountingPumps(const std::function<void()>& work, const std::function<void()>& onPump = nullptr);

  TemporaryDirectory root;
  ProcessValues process;
  RecordingReporter reporter;
  std::unique_ptr<RecordStore> store;
  RunCounters counters;
};

/// Turns "\n" into CR LF, as the program's text files hold their lines on disk.
std::string OnDisk(const std::string& text);
