#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ReadDirectory.h"
#include "platform/files/DirectoryHandle.h"

class DirectoryAhead;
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
  explicit DirectoryWalk(std::vector<std::string> listed, DirectoryAhead* ahead = nullptr);

  /// Reaches the directory of path, the path just taken. False when the walk does not enter it
  /// at all: a twin directory (each twin named in the Errors list once) or a directory on
  /// another file system than its parent; otherwise *reached tells what there is.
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

  DirectoryAhead* ahead_;
  std::vector<Level> levels_;
  std::unordered_set<std::string> listed_;
  std::unordered_set<std::string> twinsTold_;
  bool entered_ = false;  // the last Enter opened a directory
};
