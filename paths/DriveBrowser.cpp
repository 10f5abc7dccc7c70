#include "paths/DriveBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files/FileAt.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/FindFile.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/StorableNames.h"
#include "platform/system/StringCompare.h"

namespace {

// Directories and system entries; ordinary files are found as well and filtered afterwards.
constexpr unsigned kListingMask = kAttributeDirectory | kAttributeSystem;
// Capacity of the volume label buffer, terminator included.
constexpr size_t kLabelCapacity = 255;

// Where a drive is mounted, after a blank; "" when that is not known.
std::string MountPointText(const char* root) {
  char mountPoint[kPathCapacity];
  if (!GetDriveMountPoint(root, mountPoint, sizeof mountPoint)) return std::string();
  return std::string(" ") + mountPoint;
}

// The text after the drive letter and colon of a `DriveSelector` entry. Letters may move from
// one machine to the next and two drives may be of one type: a drive without a label is told
// by where it is mounted, after its type where it has one.
std::string DriveEntryRest(const char* root) {
  switch (GetDriveType(root)) {
    case DriveType::Fixed: {
      char label[kLabelCapacity];
      if (GetVolumeLabel(root, label, sizeof label) && label[0] != '\0') {
        return std::string(" ") + label;
      }
      const std::string mountPoint = MountPointText(root);
      return mountPoint.empty() ? " " : mountPoint;
    }
    case DriveType::Remote:
      return " NETWORK" + MountPointText(root);
    case DriveType::CdRom:
      return " CD-ROM" + MountPointText(root);
    case DriveType::RamDisk:
      return " RAMDISK" + MountPointText(root);
    default: {
      const std::string mountPoint = MountPointText(root);
      return mountPoint.empty() ? " " : mountPoint;
    }
  }
}

// One entry a directory search reports, as far as the list needs it.
struct FoundEntry {
  std::string name;
  bool directory = false;
  bool hidden = false;
};

// The `DirectoryList` text of a found entry, or "" when it is not listed. A twin keeps its real
// name, which is the only thing that tells it from its siblings.
std::string ListedText(const FoundEntry& found, bool driveRoot, bool twin) {
  if (found.hidden || !found.directory) return std::string();
  if (!IsStorableDirectoryName(found.name)) return std::string();
  std::string text = "[" + found.name;
  if (!twin) LowerCaseAZ(text.data());
  text += ']';
  if (text == "[.]") return std::string();
  if (text == "[..]") text = driveRoot ? std::string() : std::string(kParentEntry);
  return text;
}

// The entries of the directory list for path from found, the entries a search of it reported in
// their order. Every entry is seen before any is listed: a file may be the twin of a directory.
SubdirectoryListing ListedEntries(const char* path, const std::vector<FoundEntry>& found,
                                  bool unreadable) {
  SubdirectoryListing listing;
  listing.unreadable = unreadable;
  const bool driveRoot = IsDriveRoot(path);
  // A directory that could not be read still has a way back up.
  if (unreadable && !driveRoot) listing.entries.push_back(kParentEntry);
  std::map<std::string, int> spellings;  // Lower-cased name -> how many entries have it.
  for (const FoundEntry& entry : found) ++spellings[LowerCasedAZ(entry.name)];
  for (const FoundEntry& entry : found) {
    if (entry.directory && !entry.hidden && !IsStorableDirectoryName(entry.name)) {
      listing.unstorableNames.push_back(entry.name);
      continue;
    }
    const bool twin = spellings[LowerCasedAZ(entry.name)] > 1;
    std::string text = ListedText(entry, driveRoot, twin);
    if (text.empty()) continue;
    if (twin) listing.twinEntries.push_back(text);
    listing.entries.push_back(std::move(text));
  }
  return listing;
}

// The entries of a names-and-kinds search of directory (pattern "*.*", directories and system
// entries in the mask) that matter to its list, from its listing: "." and ".." first outside a
// drive root, then in listing order the directories and the entries such a search reports that
// share a directory's name in another case (its twins): regular files and links that lead to a
// regular file of the link's own owner. Hidden names and names longer than a found name holds
// are not reported. Any other file is never listed and twins nothing, so it is left out, and
// a link is followed only where its name is a directory's.
std::vector<FoundEntry> FoundInListing(const DirectoryHandle& directory, const DirectoryListing& listed,
                                       bool driveRoot) {
  std::vector<FoundEntry> found;
  if (!driveRoot) {
    found.push_back(FoundEntry{".", true, false});
    found.push_back(FoundEntry{"..", true, false});
  }
  const auto reported = [](const DirectoryEntry& entry) { return IsLookedAtName(entry.name); };
  std::set<std::string> directoryNames;  // lower-cased
  for (const DirectoryEntry& entry : listed.entries) {
    if (entry.kind == EntryKind::Directory && reported(entry)) directoryNames.insert(LowerCasedAZ(entry.name));
  }
  for (const DirectoryEntry& entry : listed.entries) {
    if (!reported(entry)) continue;
    const bool isDirectory = entry.kind == EntryKind::Directory;
    if (!isDirectory && (directoryNames.empty() || directoryNames.count(LowerCasedAZ(entry.name)) == 0)) continue;
    if (entry.kind == EntryKind::SymbolicLink) {
      LinkTarget target;
      if (!ReadLinkTarget(directory, entry.name.c_str(), &target) || !target.regularFile ||
          target.owner != entry.owner) {
        continue;
      }
    } else if (!isDirectory && entry.kind != EntryKind::RegularFile) {
      continue;
    }
    found.push_back(FoundEntry{entry.name, isDirectory, false});
  }
  return found;
}

}  // namespace

bool IsDriveRoot(const char* path) { return std::strlen(path) == 3; }

bool SubdirectoryPath(const char* directory, const std::string& entry, std::string* path) {
  if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return false;
  path->assign(directory);
  path->append(entry, 1, entry.size() - 2);
  path->push_back('\\');
  return true;
}

bool FitsPathBuffer(const std::string& path) { return path.size() <= kLongestPath; }

std::vector<std::string> DriveSelectorEntries() {
  std::vector<std::string> entries;
  for (char letter : GetDriveLetters()) {
    char root[4] = {letter, ':', '\\', '\0'};
    entries.push_back(std::string(1, letter) + ":" + DriveEntryRest(root));
  }
  return entries;
}

std::string BrowsePathOf(std::string text) {
  LowerCaseAZ(text.data());
  if (text.empty() || text.back() != '\\') text += '\\';
  if (!FitsPathBuffer(text)) return std::string();
  return text;
}

bool SubdirectoryListing::IsTwin(const std::string& entry) const {
  return std::find(twinEntries.begin(), twinEntries.end(), entry) != twinEntries.end();
}

SubdirectoryListing ListSubdirectories(const char* path) {
  const std::string pattern = std::string(path) + "*.*";
  FindFile search;
  FindData data{};
  // Only names and kinds are listed, so the status of each plain file need not be read.
  std::vector<FoundEntry> found;
  const bool searched = search.First(pattern.c_str(), kListingMask, &data, FindDetail::NamesAndKinds);
  for (bool more = searched; more; more = search.Next(&data)) {
    found.push_back(FoundEntry{data.name, (data.attributes & kAttributeDirectory) != 0,
                               (data.attributes & kAttributeHidden) != 0});
  }
  // Outside a drive root a search that can read the directory finds "." and ".." at least.
  return ListedEntries(path, found, !searched && (!IsDriveRoot(path) || search.Unreadable()));
}

SubdirectoryListing ListSubdirectoriesFrom(const char* path, const Directory& directory,
                                           const DirectoryListing& listed) {
  // A listing that stopped short does not show what a search finds; the search is asked.
  if (directory && listed.incomplete) return ListSubdirectories(path);
  std::vector<FoundEntry> found;
  if (directory) found = FoundInListing(*directory, listed, IsDriveRoot(path));
  return ListedEntries(path, found, !directory);
}

std::string FirstCaseTwinDirectory(const char* path) {
  std::string directory(path, std::min<size_t>(std::strlen(path), 3));
  for (const char* start = path + directory.size(); *start != '\0';) {
    const char* end = std::strchr(start, '\\');
    if (end == nullptr) break;
    const std::string name(start, end);
    const std::string lowered = LowerCasedAZ(name);
    int spellings = 0;
    FindFile search;
    FindData found{};
    const std::string pattern = directory + "*.*";
    for (bool more = search.First(pattern.c_str(), kListingMask | kAttributeHidden, &found,
                                  FindDetail::NamesAndKinds);
         more; more = search.Next(&found)) {
      if (LowerCasedAZ(found.name) == lowered) ++spellings;
    }
    directory += name + "\\";
    if (spellings > 1) return directory;
    start = end + 1;
  }
  return std::string();
}

