#pragma once

#include <string>

/// Reads one file from start to end, sharing it with other programs (read-only, no locks).
class WholeFileReader {
 public:
  WholeFileReader() = default;
  ~WholeFileReader();
  WholeFileReader(const WholeFileReader&) = delete;
  WholeFileReader& operator=(const WholeFileReader&) = delete;

  /// Opens the file of a drive-form path for reading; false when it cannot be opened or is a
  /// directory.
  bool Open(const char* drivePath);
  /// Opens a file by its real path for reading; false when it cannot be opened or is a directory.
  bool OpenReal(const std::string& realPath);
  /// Reads up to count bytes; fewer only at the end of the file. Returns the count read, 0 at
  /// the end, -1 on error.
  long Read(void* buffer, unsigned long count);
  /// Closes the file; harmless when none is open.
  void Close();
  /// Whether a file is open.
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
