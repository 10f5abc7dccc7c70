#pragma once

#include <atomic>
#include <cstddef>
#include <dirent.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FileVersion.h"

/// An open directory. Everything done inside it goes through its descriptor, so that a name on
/// the way to it that is replaced meanwhile (by a link, say) cannot redirect what is done there.
/// Shared by everyone working in the directory (the walk, the readers of its files); the
/// descriptor is closed when the last holder lets go. Every operation through it is safe to
/// call from several threads at once.
class DirectoryHandle {
 public:
  /// Takes over fd, an open directory; identity and owner are read from it.
  explicit DirectoryHandle(int fd);
  ~DirectoryHandle();
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;

  /// The descriptor (O_DIRECTORY, close-on-exec).
  int Fd() const { return fd_; }
  /// Device and inode of the directory.
  FileIdentity Identity() const { return identity_; }
  /// The user who owns the directory.
  uint32_t Owner() const { return owner_; }
  /// What the directory's status showed when it was opened, and the wall-clock time just before
  /// that status read (nanoseconds since the epoch): a listing made through the handle shows the
  /// entries of that version, or of a later one.
  const FileVersion& OpenedVersion() const { return openedVersion_; }
  int64_t OpenedAtNanoseconds() const { return openedAt_; }
  /// ChangeTimeStep of the directory's file system.
  int64_t ChangeTimeStep() const { return changeTimeStep_; }
  /// Whether nobody but root and the running user can add, remove or rename its entries: it is
  /// theirs and neither its group nor others may write it.
  bool ChangedOnlyByRootAndUs() const;

 private:
  int fd_;
  FileIdentity identity_;
  uint32_t owner_ = 0;
  uint32_t mode_ = 0;
  FileVersion openedVersion_;
  int64_t openedAt_ = 0;
  int64_t changeTimeStep_ = 0;
};

/// A directory held open; null when none.
using Directory = std::shared_ptr<const DirectoryHandle>;

/// Why a directory or file was not opened.
enum class OpenFailure {
  None,        ///< opened
  Missing,     ///< nothing of that name (or a component on the way is missing)
  NotAllowed,  ///< there, but a link not to be followed, not of the kind wanted, or ambiguous
  Failed,      ///< there, but it could not be opened or examined (permissions, I/O, limits)
};

/// The kind of a directory entry, read without following a link.
enum class EntryKind { RegularFile, Directory, SymbolicLink, Other };

/// One entry of a directory listing: its real name and what a status read without following
/// a link gave.
struct DirectoryEntry {
  std::string name;              ///< name as on disk
  EntryKind kind = EntryKind::Other;
  uint64_t size = 0;             ///< size in bytes (64 bits)
  int64_t modifiedSeconds = 0;   ///< last-write time, seconds since the epoch
  FileIdentity identity;         ///< device and inode of the entry itself
  uint32_t owner = 0;            ///< the user who owns the entry (of a link: the link)
  uint32_t mode = 0;             ///< permission bits
  int64_t modifiedNanoseconds = 0;  ///< last-write time, nanoseconds since the epoch
  int64_t changedNanoseconds = 0;   ///< last status change, nanoseconds since the epoch
  /// What the status read showed, as a version (size, identity and times).
  FileVersion Version() const { return FileVersion{identity, size, modifiedNanoseconds, changedNanoseconds}; }
};

/// What listing a directory gave.
struct DirectoryListing {
  std::vector<DirectoryEntry> entries;  ///< every entry but "." and "..", in listing order
  /// The directory could not be listed whole, or an entry could not be examined (an entry that
  /// vanished meanwhile is simply left out).
  bool incomplete = false;
  /// Given up: the listing would have needed more memory than it was allowed, or it was called
  /// off (incomplete is set too).
  bool overBudget = false;
  bool calledOff = false;
  /// The wall clock just before the first entry was looked at (nanoseconds since the epoch).
  int64_t listedAt = 0;
};

/// The bounds of one listing.
struct ListingBounds {
  /// The most memory the entries may take, in bytes (0: no bound).
  size_t mostBytes = 0;
  /// When set (from any thread), the listing ends at the next entry.
  const std::atomic<bool>* callOff = nullptr;
};

/// The memory one entry of a listing takes, its name included.
size_t ListedEntryBytes(const DirectoryEntry& entry);

/// Lists directory through its descriptor; each entry's status is read relative to it.
DirectoryListing ListDirectory(const DirectoryHandle& directory, const ListingBounds& bounds = ListingBounds());

/// A second descriptor of directory with a reading position of its own, as a stream, so that
/// listings in several threads do not disturb each other; null when it cannot be opened.
DIR* OpenDirectoryStream(const DirectoryHandle& directory);
