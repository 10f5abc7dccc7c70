#pragma once

#include <string>
#include <vector>

#include "platform/files/DirectoryHandle.h"

/// The names of a listing that two or more entries share once A-Z are lower-cased (twins, which
/// a record or a path text cannot tell apart), among the entries that counted says belong
/// together (files, or directories). Found with a few bytes per entry, however many there are.
class CaseTwins {
 public:
  CaseTwins(const std::vector<DirectoryEntry>& entries, bool (*counted)(const DirectoryEntry&));

  /// Whether lowerName (lower-cased A-Z) is the name of twins.
  bool Has(const std::string& lowerName) const;

 private:
  std::vector<std::string> twins_;  // sorted
};

/// Entries that are files of the directory as far as twins go: regular files and links.
bool IsFileEntry(const DirectoryEntry& entry);
/// Entries that are its subdirectories.
bool IsDirectoryEntry(const DirectoryEntry& entry);
