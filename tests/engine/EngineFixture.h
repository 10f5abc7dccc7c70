#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/RunCounters.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/TemporaryDirectory.h"

/// A temporary directory that is drive c:, the main dialog with its five result lists, and the
/// process's file table and read buffer: what the engine works with during a run. Local time is
/// UTC, so that packed dates and times are the same on every machine.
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
  /// The entries of one result list.
  std::vector<std::string> Entries(int category) const;
  /// Entries of all five lists, each as "<category>:<text>", New first and Errors last.
  std::vector<std::string> AllEntries() const;

  /// Runs work inside a running application, calling onPump at every message pump it makes;
  /// returns the number of pumps.
  long RunInApplication(const std::function<void()>& work, const std::function<void()>& onPump = nullptr);

  TemporaryDirectory root;
  MainDialogFixture dialog;
  RunCounters counters;
};

/// Turns "\n" into CR LF, as the program's text files hold their lines on disk.
std::string OnDisk(const std::string& text);
