#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ReadDirectory.h"
#include "platform/files/DirectoryHandle.h"

/// Start of the Errors entry for a mount point below a checked directory: the walk does not
/// enter another file system, and the stored data under the mount point's path is kept.
inline constexpr char kMountPointNotChecked[] = "Mount point not checked - ";

class DirectoryAhead;
class ReleaseLater;
class Reporter;

/// The directories a run is in, each held open while the tree below it is checked: the design's
/// order takes every directory directly before its subtree, so the open directories form a
/// stack. A subdirectory is opened through its parent's descriptor by the real name its parent's
/// listing gave (never through a link, never by guessing between names that differ only in
/// case, never onto another file system); a listed path is reached one component at a time from
/// its drive. What is then done in a directory goes through its handle, so a directory replaced
/// by a link at any moment is never entered.
class DirectoryWalk {
 public:
  /// listed: the paths of the path list as the run starts; they are reached from their drives
  /// and may lie on any file system.
  /// ahead, when given, may already hold a subdirectory open: it is entered as it was opened then.
  /// released, when given, takes the directories the walk is done with.
  explicit DirectoryWalk(std::vector<std::string> listed, DirectoryAhead* ahead = nullptr,
                         ReleaseLater* released = nullptr);

  /// Reaches the directory of path, the path just taken. False when the walk does not enter it
  /// at all: a twin directory (each twin named in the Errors list once) or a directory on
  /// another file system than its parent (named once, unless that file system has no drive or
  /// the path list names its drive's root);
  /// otherwise *reached tells what there is. A path of the path list that is missing or no
  /// directory, and a directory at or below the mount point of a remembered drive not mounted
  /// now, are reached as existing but unreadable (OpenFailure::Failed).
  bool Enter(Reporter& reporter, const std::string& path, ReachedDirectory* reached);
  /// The entries of the directory last entered, from its listing, for its subdirectories.
  void Listed(std::vector<DirectoryEntry> entries);

 private:
  struct Level {
    std::string path;
    Directory directory;
    std::string realPath;
    std::vector<DirectoryEntry> entries;
    // Its subdirectories by lower-cased name, made when the first of them is entered.
    std::unordered_multimap<std::string, const DirectoryEntry*> subdirectories;
    bool indexed = false;
  };

  void Leave();

  DirectoryAhead* ahead_;
  ReleaseLater* released_;
  std::vector<Level> levels_;
  std::unordered_set<std::string> listed_;
  void TellMountPoint(Reporter& reporter, const std::string& path, uint64_t device);

  std::unordered_set<std::string> twinsTold_;
  std::unordered_set<std::string> mountPointsTold_;
  bool entered_ = false;  // the last Enter opened a directory
};
