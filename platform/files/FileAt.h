#pragma once

#include <cstdint>

#include "platform/files/DirectoryHandle.h"

/// Which symbolic links opening a file for reading may follow.
enum class LinkRule {
  NoLinks,         ///< the program's own files: a link is never followed
  SameOwnerLinks,  ///< data files: a link only when the file it opens has the link's owner
};

/// The version of the open file fd; false when its status cannot be read.
bool VersionOfOpenFile(int fd, FileVersion* version);
/// The same, with how many names the file has (0 once it has been removed or replaced).
bool VersionAndNamesOfOpenFile(int fd, FileVersion* version, uint64_t* names);
/// The version of the entry name of directory, not followed when a link; false when there is
/// no regular file of that name or its status cannot be read.
bool VersionAt(const DirectoryHandle& directory, const char* name, FileVersion* version);

/// What opening a regular file for reading found out about it.
struct OpenedFile {
  int fd = -1;            ///< the open descriptor, or -1
  uint64_t size = 0;      ///< its size in bytes
  FileIdentity identity;  ///< device and inode of the file opened
  bool throughLink = false;  ///< reached through a symbolic link
  FileVersion version;       ///< what its status showed when it was opened
};

/// Opens the regular file name (one plain name) of directory for reading. The name is first
/// looked at without following a link; only a regular file (or, by rule, a link) is opened,
/// without following a link, without blocking and without becoming a controlling terminal, and
/// the open file is checked to be that same regular file. A pipe or device is never opened for
/// reading through a name that showed a regular file, nor read: it is NotAllowed. Safe to call
/// from several threads at once.
/// A link is resolved without opening what it leads to; only a regular file of the link's owner
/// on a disk (no kernel file system such as /proc) is then opened, as the very inode found.
OpenedFile OpenRegularFileAt(const DirectoryHandle& directory, const char* name, LinkRule rule,
                             OpenFailure* failure = nullptr);

/// The same for a file whose listing (a status read without following a link) has just shown a
/// regular file of identity: the listing counts as the look before the open, which spares a
/// status read. The open file's status is read and must show that regular file: one of another
/// identity found on opening is NotAllowed.
OpenedFile OpenListedFileAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity,
                            OpenFailure* failure = nullptr);

/// The same for a file whose listing's status read proves its version: no status read now. The
/// version is taken as the one opened, and a reader must find the open file steady (of that very
/// version, SteadySinceOpened) at the end of its read for what it read to stand; another file put
/// in its place, a pipe among them, is opened without blocking and fails that check.
OpenedFile OpenAsListedAt(const DirectoryHandle& directory, const char* name, const FileVersion& listed,
                          OpenFailure* failure = nullptr);

/// How a file is opened for writing.
enum class WriteMode {
  Truncate,   ///< an existing file emptied, or a new one
  Append,     ///< an existing file written at its end, or a new one
  CreateNew,  ///< a new file only; an existing entry of that name fails
};

/// Opens name in directory for writing. An existing entry must be a regular file (never a link,
/// pipe or device), opened without following a link and without blocking and checked to be the
/// same file; it keeps its permissions. A new file gets mode 0600 whatever the umask. Returns the
/// descriptor, or -1 with *failure.
int OpenForWritingAt(const DirectoryHandle& directory, const char* name, WriteMode mode,
                     OpenFailure* failure = nullptr);

/// Whether this process may write the existing regular file name (it is opened for writing
/// without following a link or blocking, and closed again); true when there is no entry of
/// that name. A link or other entry that is not a regular file is not writable.
bool MayWriteExisting(const DirectoryHandle& directory, const char* name);

/// The permission bits and the owner of the regular file name (not followed when a link); false
/// when there is no regular file of that name.
bool RegularFileMode(const DirectoryHandle& directory, const char* name, uint32_t* mode, uint32_t* owner);

/// What a symbolic link leads to, its status read through the link.
struct LinkTarget {
  bool regularFile = false;     ///< the link leads to a regular file
  uint32_t owner = 0;           ///< the user who owns that file
  uint64_t size = 0;            ///< its size in bytes
  int64_t modifiedSeconds = 0;  ///< its last-write time, seconds since the epoch
  /// It lies on a kernel file system (/proc and the like) or on no drive: no data of a disk.
  bool kernelFile = false;
};

/// The version of the subdirectory name of directory, looked at without following a link: what
/// a path through that name stands for now. False with *failure when there is none (Missing), it
/// is no directory (NotAllowed) or its status cannot be read (Failed).
bool DirectoryVersionAt(const DirectoryHandle& directory, const char* name, FileVersion* version,
                        OpenFailure* failure = nullptr);

/// Reads what the entry name of directory leads to when followed; false when it leads nowhere.
bool ReadLinkTarget(const DirectoryHandle& directory, const char* name, LinkTarget* target);

/// Whether directory has an entry name that is not a directory (looked at without following it).
bool FileEntryExists(const DirectoryHandle& directory, const char* name);

/// Renames fromName in from to toName in to (replacing toName in one step); never a directory.
bool RenameAt(const DirectoryHandle& from, const char* fromName, const DirectoryHandle& to, const char* toName);

/// Deletes the entry name of directory; never a directory. False when nothing was deleted.
bool DeleteAt(const DirectoryHandle& directory, const char* name);

/// Makes the renames and deletions done in directory durable; a file system that cannot sync a
/// directory counts as done.
bool SyncDirectoryHandle(const DirectoryHandle& directory);
