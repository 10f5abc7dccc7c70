#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/ChecksumResult.h"
#include "engine/FileRecord.h"
#include "engine/FileTable.h"
#include "engine/ReaderPool.h"
#include "platform/files/WholeFileReader.h"

class FilesReadAhead;
class Reporter;
class WholeFileReader;

/// Reads a file (a drive-form path) in blocks of kReadBufferSize bytes into readBuffer and sums
/// its bytes, with the CRC-32 as well when crcEnabled. With a reporter, tells it the bytes of every
/// block read, pumps once after every block and abandons the file when a signal has stopped the run.
ChecksumResult ComputeChecksum(const char* filePath, int crcEnabled, unsigned char* readBuffer,
                               Reporter* reporter = nullptr);

/// ComputeChecksum of a file already open. listedSize, when given, is the size from the
/// directory listing: a short block that brings the count read to it ends the file; otherwise
/// one more read tells the end of the file from a read that failed part-way.
ChecksumResult ComputeChecksumOfOpenFile(WholeFileReader& file, int crcEnabled, unsigned char* readBuffer,
                                         const uint32_t* listedSize, Reporter* reporter);

/// ComputeChecksumOfOpenFile on a worker thread: blocks of bufferSize bytes, no pump, and a read
/// that gives up (ReadFailed) as soon as abandon is set. The bytes read are told to progress
/// (may be nullptr).
ChecksumResult ComputeChecksumOnWorker(WholeFileReader& file, int crcEnabled, unsigned char* buffer,
                                       unsigned long bufferSize, const uint32_t* listedSize,
                                       Reporter* progress, const std::atomic<bool>& abandon);

/// The files of one checked directory: the directory is found once, and each file is opened by
/// the name its listing gave, so that checking many small files costs no lookups.
class DirectoryFiles {
 public:
  /// path is the checked directory in drive form, ending in a backslash. With readers, the files
  /// planned with Plan are read by them ahead of the caller.
  explicit DirectoryFiles(const char* path, ReaderPool* readers = nullptr);
  /// The same for the directory of path as the walk opened it: every file is opened through
  /// its descriptor. readAhead: its files already handed to the readers, or null.
  DirectoryFiles(const char* path, Directory directory, ReaderPool* readers,
                 std::shared_ptr<FilesReadAhead> readAhead = nullptr);
  /// Drops the reads still running ahead.
  ~DirectoryFiles();
  DirectoryFiles(const DirectoryFiles&) = delete;
  DirectoryFiles& operator=(const DirectoryFiles&) = delete;

  /// The slots to be checksummed, in the order Checksum will be asked for them: the first
  /// entryCount slots of table, less a slot named skippedName (when not nullptr). Only with
  /// readers; the results wait for the caller, who still gets them in that order.
  void Plan(const FileTable& table, unsigned entryCount, const char* skippedName) const;

  /// ComputeChecksum of the file of slot.
  ChecksumResult Checksum(const FileRecord& slot, int crcEnabled, unsigned char* readBuffer,
                          Reporter* reporter) const;
  /// Opens the file of the slot to be checksummed next and lets the kernel start reading it,
  /// so that on a cold cache the disk works on it while the current file is summed. Only done
  /// while the files read lately were not in the cache: for cached files the hint costs more
  /// than it saves.
  void ReadAhead(const FileRecord& slot) const;

 private:
  bool OpenSlot(WholeFileReader& file, const FileRecord& slot) const;
  // Whether a worker's read of slot still stands: complete, and the file unchanged since.
  bool StillAsRead(const FileRecord& slot, const ReadMoment& moment) const;
  void SubmitAhead() const;
  void AdoptReadAhead() const;
  ReadJob JobFor(const FileRecord& slot) const;

  std::string drivePath_;
  std::shared_ptr<OpenDirectory> directory_;
  ReaderPool* readers_;
  mutable std::shared_ptr<FilesReadAhead> readAhead_;
  // The planned slots, the next one to be asked for, and the reads handed to the readers.
  mutable std::vector<const FileRecord*> planned_;
  mutable size_t nextTaken_ = 0;
  mutable std::deque<ReaderPool::Ticket> ahead_;
  mutable WholeFileReader next_;
  mutable std::string nextName_;
};
