#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/FileAt.h"

struct OpenedFile;

/// A directory kept open so that the files in it can be opened by name without walking the
/// path again for each one.
class OpenDirectory {
 public:
  /// Opens a directory by its real path as OpenRealDirectory does; false when it cannot be
  /// opened.
  bool Open(const std::string& realPath);
  /// Holds an open directory.
  void Hold(Directory directory) { directory_ = std::move(directory); }
  bool IsOpen() const { return directory_ != nullptr; }
  /// The open directory, shared.
  const Directory& Handle() const { return directory_; }
  void Close();

 private:
  Directory directory_;
};

/// Reads one file from start to end, sharing it with other programs (read-only, no locks).
class WholeFileReader {
 public:
  WholeFileReader() = default;
  ~WholeFileReader();
  WholeFileReader(const WholeFileReader&) = delete;
  WholeFileReader& operator=(const WholeFileReader&) = delete;

  /// Opens the file of a drive-form path for reading (its directory reached as
  /// OpenParentOfDrivePath does, the file opened as OpenAt does); false when it cannot be
  /// opened or is not a regular file.
  bool Open(const char* drivePath);
  /// Opens the regular file name of directory as OpenRegularFileAt does for a data file (a link
  /// only to a file of the link's owner; never blocking, never a pipe or device). expectedSize
  /// is the size the listing gave, used only to hint the kernel that a large file is read
  /// sequentially.
  bool OpenAt(const DirectoryHandle& directory, const char* name, uint64_t expectedSize);
  /// Opens the file name that a listing of directory has just shown as the regular file of
  /// identity, as OpenListedFileAt does.
  bool OpenListedAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity,
                    uint64_t expectedSize);
  /// OpenAt in an OpenDirectory.
  bool OpenIn(const OpenDirectory& directory, const char* name, uint64_t expectedSize);
  /// The same for a name that the listing has just reported as the plain regular file of
  /// identity (not a link): a link put in its place is not followed, and another file put in
  /// its place is not read.
  bool OpenListedFileIn(const OpenDirectory& directory, const char* name, const FileIdentity& identity,
                        uint64_t expectedSize);
  /// OpenAsListedAt in an OpenDirectory: the listing's proven version taken as the one opened.
  bool OpenAsListedIn(const OpenDirectory& directory, const char* name, const FileVersion& listed);
  /// A file a listing of directory has just shown, as the listing showed it: through a link by
  /// OpenIn, a plain file by OpenListedFileIn.
  bool OpenListedEntryIn(const OpenDirectory& directory, const char* name, const FileIdentity& identity,
                         uint64_t expectedSize, bool throughLink) {
    return throughLink ? OpenIn(directory, name, expectedSize) : OpenListedFileIn(directory, name, identity, expectedSize);
  }
  /// Why the last open failed (None after one that succeeded).
  OpenFailure Failure() const { return failure_; }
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
  /// Whether the open file is steady: its status (identity, size, times) is still the one it had
  /// when it was opened.
  bool SteadySinceOpened() const;
  /// The open file's status now: its version, and how many names it has (0 once removed or
  /// replaced); false when it cannot be read.
  bool CurrentStatus(FileVersion* version, uint64_t* names) const;
  /// What the file's status showed when it was opened.
  const FileVersion& OpenedVersion() const { return openedVersion_; }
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
    std::swap(openedVersion_, other.openedVersion_);
    std::swap(failure_, other.failure_);
  }
  /// Closes the file; harmless when none is open.
  void Close();
  /// Gives up the open file's descriptor, which the caller closes (-1 when none is open).
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    firstRead_ = true;
    foundUncached_ = false;
    return fd;
  }
  /// Whether a file is open.
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool Take(const OpenedFile& opened, OpenFailure failure, uint64_t expectedSize);

  int fd_ = -1;
  FileVersion openedVersion_;
  OpenFailure failure_ = OpenFailure::None;
  bool firstRead_ = true;
  bool foundUncached_ = false;
};
