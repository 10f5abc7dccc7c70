#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Which file a name stands for: its device and inode.
struct FileIdentity {
  uint64_t device = 0;  ///< st_dev
  uint64_t inode = 0;   ///< st_ino
  bool operator==(const FileIdentity&) const = default;
};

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
  /// Whether nobody but root and the running user can add, remove or rename its entries: it is
  /// theirs and neither its group nor others may write it.
  bool ChangedOnlyByRootAndUs() const;

 private:
  int fd_;
  FileIdentity identity_;
  uint32_t owner_ = 0;
  uint32_t mode_ = 0;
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

/// Opens the subdirectory name of parent without following a link: a link, or anything else
/// that is not a directory, is NotAllowed. name is one plain component.
Directory OpenChildDirectory(const DirectoryHandle& parent, const char* name, OpenFailure* failure = nullptr);

/// Opens a directory by its real path ("/" form), one component at a time from the root. A
/// symbolic link on the way is followed only when root or the user running the program owns it
/// (so system links keep working and no other user can redirect the way); mount points and
/// automounts are crossed.
Directory OpenRealDirectory(const std::string& realPath, OpenFailure* failure = nullptr);

/// Opens the directory of a drive-form path ("c:\dir\sub\", or the directory part of a file
/// path up to its last backslash) the same way, from the drive's mount point. A component is
/// taken as written when that name exists; otherwise the one entry equal to it without regard
/// to A-Z case; two or more such entries are never guessed between (NotAllowed). realPath, when
/// given and the directory is opened, receives the way walked in "/" form ending in "/": the
/// drive's mount point and each component by the name it was found under.
Directory OpenDriveDirectory(const std::string& drivePath, OpenFailure* failure = nullptr,
                             std::string* realPath = nullptr);

/// Opens the directory that holds the file of a drive-form path and gives the file's plain name
/// (the text after the last backslash). Files of the working directory (the current drive's
/// current directory, where the program keeps its own files) are opened there through the
/// descriptor opened at start, never through their lower-cased drive form.
Directory OpenParentOfDrivePath(const char* drivePath, std::string* name, OpenFailure* failure = nullptr);

/// The same for a real path ("/dir/name").
Directory OpenParentOfRealPath(const std::string& realPath, std::string* name, OpenFailure* failure = nullptr);

/// The name in directory that a name stands for: the name itself when it exists, otherwise the
/// one entry equal to it without regard to A-Z case. Empty when two or more such entries exist
/// and none is exact (*ambiguous set); the name itself when none exists.
std::string FindNameIn(const DirectoryHandle& directory, const std::string& name, bool* ambiguous = nullptr);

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
};

/// What listing a directory gave.
struct DirectoryListing {
  std::vector<DirectoryEntry> entries;  ///< every entry but "." and "..", in listing order
  /// The directory could not be listed whole, or an entry could not be examined (an entry that
  /// vanished meanwhile is simply left out).
  bool incomplete = false;
};

/// Lists directory through its descriptor; each entry's status is read relative to it.
DirectoryListing ListDirectory(const DirectoryHandle& directory);
