#pragma once

#include <cstdint>
#include <string>
#include <utility>

/// A directory kept open so that the files in it can be opened by name without walking the
/// path again for each one.
class OpenDirectory {
 public:
  OpenDirectory() = default;
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  /// Opens a directory by its real path; false when it cannot be opened.
  bool Open(const std::string& realPath);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_ = -1;
  friend class WholeFileReader;
};

/// Reads one file from start to end, sharing it with other programs (read-only, no locks).
class WholeFileReader {
 public:
  WholeFileReader() = default;
  ~WholeFileReader();
  WholeFileReader(const WholeFileReader&) = delete;
  WholeFileReader& operator=(const WholeFileReader&) = delete;

  /// Opens the file of a drive-form path for reading; false when it cannot be opened or is not
  /// a regular file.
  bool Open(const char* drivePath);
  /// Opens a file by its real path for reading; false when it cannot be opened or is not a
  /// regular file.
  bool OpenReal(const std::string& realPath);
  /// Opens the file of that name in an open directory; expectedSize is the size the listing
  /// gave, used only to hint the kernel that a large file is read sequentially. Opening never
  /// waits (a FIFO put in a file's place does not hang the caller); false when it cannot be
  /// opened or is not a regular file.
  bool OpenIn(const OpenDirectory& directory, const char* name, uint64_t expectedSize);
  /// The same for a name that the listing has just reported as a plain regular file (not a
  /// link): a link put in its place is not followed, and whether it is still a regular file is
  /// only read when ConfirmRegularFile asks, which spares a status read per file.
  bool OpenListedFileIn(const OpenDirectory& directory, const char* name, uint64_t expectedSize);
  /// Whether the open file is a regular file; reads its status only when opening did not.
  bool ConfirmRegularFile();
  /// Reads up to count bytes with one read of the file (retried when a signal interrupts it): a
  /// regular file gives fewer only at its end. Returns the count read, 0 at the end, -1 on error.
  long Read(void* buffer, unsigned long count);
  /// Reads up to count bytes at offset, leaving the file position alone (several threads may
  /// read parts of one open file at once). Returns the count read, 0 at the end, -1 on error.
  long ReadAt(void* buffer, unsigned long count, uint64_t offset) const;
  /// The size of the open file, which is confirmed to be a regular file; false otherwise.
  bool RegularFileSize(uint64_t* size);
  /// The descriptor of the open file, -1 when none is open (for probes that only look at it).
  int Descriptor() const { return fd_; }
  /// Asks the kernel to start reading the whole file into its cache now, ahead of the reads.
  void ReadAheadWhole();
  /// Whether the first read of the file found its data outside the cache (it had to wait for
  /// the disk).
  bool FoundUncached() const { return foundUncached_; }
  /// Exchanges the open files of two readers.
  void Swap(WholeFileReader& other) {
    std::swap(fd_, other.fd_);
    std::swap(firstRead_, other.firstRead_);
    std::swap(foundUncached_, other.foundUncached_);
    std::swap(typeKnown_, other.typeKnown_);
  }
  /// Closes the file; harmless when none is open.
  void Close();
  /// Whether a file is open.
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool TakeRegularFile(uint64_t* size);

  int fd_ = -1;
  bool firstRead_ = true;
  bool typeKnown_ = false;
  bool foundUncached_ = false;
};
