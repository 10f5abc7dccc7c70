#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/ChecksumResult.h"
#include "engine/FileRecord.h"
#include "engine/FileTable.h"
#include "engine/ReaderPool.h"
#include "platform/files/DirectoryHandle.h"
#include "platform/files/WholeFileReader.h"

class FilesReadAhead;
class ReleaseLater;
class Reporter;

/// What the run's thread remembers of its own reads from one directory to the next.
struct OwnReads {
  /// The last file read had to come from the disk: hinting the next file's read is worth it.
  bool fromDisk = false;
};

/// The files of one checked directory: the directory is found once, and each file is opened by
/// the name its listing gave, so that checking many small files costs no lookups. Every result it
/// gives is a state the file really had while the run was at the directory: a read made ahead
/// (by the readers, before the run came here) stands only when the file is provably unchanged
/// since; otherwise the file is read again.
class DirectoryFiles {
 public:
  /// path is the checked directory in drive form, ending in a backslash, directory the walk's
  /// handle of it (null: files are opened by their paths). With readers, the files planned with
  /// Plan are read by them ahead of the caller; readAhead: its files already handed to the
  /// readers when it was listed ahead, or null. ownReads: kept by the run across directories.
  /// released, when given, takes the reads done with.
  DirectoryFiles(const char* path, Directory directory, ReaderPool* readers,
                 std::shared_ptr<FilesReadAhead> readAhead = nullptr, OwnReads* ownReads = nullptr,
                 ReleaseLater* released = nullptr);
  /// Drops the reads still running ahead.
  ~DirectoryFiles();
  DirectoryFiles(const DirectoryFiles&) = delete;
  DirectoryFiles& operator=(const DirectoryFiles&) = delete;

  /// The slots to be checksummed, in the order Checksum will be asked for them: the first
  /// entryCount slots of table, less a slot named skippedName (when not nullptr). Only with
  /// readers; the results wait for the caller, who still gets them in that order.
  void Plan(const FileTable& table, unsigned entryCount, const char* skippedName);

  /// The checksum of the file of slot, with the version of the file it belongs to.
  ChecksumResult Checksum(const FileRecord& slot, bool crcEnabled, unsigned char* readBuffer, Reporter* reporter);
  /// Opens the file of the slot to be checksummed next and lets the kernel start reading it,
  /// so that on a cold cache the disk works on it while the current file is summed. Only done
  /// without readers and while the files read lately were not in the cache: for cached files the
  /// hint costs more than it saves.
  void ReadAhead(const FileRecord& slot);

 private:
  // asListed: a listing that proves the file's version stands for the status read at the opening.
  bool OpenSlot(WholeFileReader& file, const FileRecord& slot, bool asListed);
  // Reads the file of slot on the run's thread, again when it changed while it was read.
  ChecksumResult ReadHere(const FileRecord& slot, bool crcEnabled, unsigned char* readBuffer, Reporter* reporter);
  // Whether a worker's read of slot (ticket) still stands: complete, and the file unchanged since.
  bool StillAsRead(const FileRecord& slot, const ReadMoment& moment, const ReaderPool::Ticket& ticket) const;
  // Makes the second look at one file waiting ahead that nobody has begun; false when none is left.
  bool HelpWithSecondLooks() const;
  void SubmitAhead();
  void AdoptReadAhead();
  ReadJob JobFor(const FileRecord& slot) const;

  std::string drivePath_;
  std::shared_ptr<OpenDirectory> directory_;
  ReaderPool* readers_;
  OwnReads* ownReads_;
  ReleaseLater* released_;
  std::shared_ptr<FilesReadAhead> readAhead_;
  // The planned slots, the next one to be asked for, and the reads handed to the readers.
  std::vector<const FileRecord*> planned_;
  size_t nextTaken_ = 0;
  std::deque<ReaderPool::Ticket> ahead_;
  WholeFileReader next_;
  std::string nextName_;
};
