#pragma once

#include <string>

#include "platform/files/TextFile.h"

/// Writes a new version of a file under a temporary name in the same directory and then puts it
/// in place in one step, so that a failed write leaves the old version as it was.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Creates the temporary temporaryName (a plain name) beside the drive-form target, after
  /// removing a leftover of that name; false when it cannot be created. The temporary takes
  /// the permissions of an existing target.
  bool Begin(const char* targetDrivePath, const char* temporaryName);
  /// The temporary file, to be written in between.
  TextFile& File() { return file_; }
  /// Flushes and syncs the temporary, renames it over the target (a symbolic link there is
  /// replaced, not followed) and syncs the directory. When writing or renaming fails the
  /// temporary is removed, the target is left as it was, and the result is false. False also
  /// when only the final directory sync failed: the new version is then in place, but a crash
  /// could still bring back the old one.
  bool Commit();
  /// Closes and removes the temporary; the target stays as it was.
  void Abandon();
  /// Whether Begin succeeded and neither Commit nor Abandon has been called since.
  bool Active() const { return active_; }

 private:
  TextFile file_;
  std::string targetPath_;
  std::string temporaryPath_;
  std::string directoryPath_;
  bool active_ = false;
};
