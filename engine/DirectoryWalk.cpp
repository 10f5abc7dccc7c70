#include "engine/DirectoryWalk.h"

#include <algorithm>

#include "engine/DirectoryAhead.h"
#include "engine/ReleaseLater.h"
#include "engine/Reporter.h"
#include "platform/files/FileAt.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathWalk.h"
#include "platform/system/StringCompare.h"

DirectoryWalk::DirectoryWalk(std::vector<std::string> listed, DirectoryAhead* ahead, ReleaseLater* released)
    : ahead_(ahead), released_(released), listed_(listed.begin(), listed.end()) {}

void DirectoryWalk::Leave() {
  if (released_ != nullptr) released_->Add(std::make_shared<const Level>(std::move(levels_.back())));
  levels_.pop_back();
}

bool DirectoryWalk::Enter(Reporter& reporter, const std::string& path, ReachedDirectory* reached) {
  *reached = ReachedDirectory();
  entered_ = false;
  // The levels that do not hold path are done with.
  while (!levels_.empty() && !(path.size() > levels_.back().path.size() &&
                               path.compare(0, levels_.back().path.size(), levels_.back().path) == 0)) {
    Leave();
  }
  const bool listed = listed_.count(path) != 0;
  std::string name;
  if (!levels_.empty()) {
    name = path.substr(levels_.back().path.size());
    if (name.size() < 2 || name.back() != '\\' || name.find('\\') != name.size() - 1) name.clear();
    if (!name.empty()) name.pop_back();
  }
  if (listed || name.empty()) {
    reached->directory = OpenDriveDirectory(path, &reached->failure, &reached->realPath);
    if (reached->directory) reached->version = reached->directory->OpenedVersion();
    // A path of the path list that is not there (or is no directory) is not an empty one.
    if (listed && !reached->directory && reached->failure != OpenFailure::Failed) reached->failure = OpenFailure::Failed;
  } else {
    // A subdirectory: found by its real name in its parent's listing.
    Level& parent = levels_.back();
    if (!parent.indexed) {
      // A directory with thousands of subdirectories is entered thousands of times. Path texts
      // lower-case only A-Z: so do the names compared with them.
      for (const DirectoryEntry& entry : parent.entries) {
        if (entry.kind == EntryKind::Directory) parent.subdirectories.emplace(LowerCasedAZ(entry.name), &entry);
      }
      parent.indexed = true;
    }
    std::vector<const DirectoryEntry*> matches;
    const auto found = parent.subdirectories.equal_range(LowerCasedAZ(name));
    for (auto at = found.first; at != found.second; ++at) matches.push_back(at->second);
    // In listing order, as the twins are named.
    std::sort(matches.begin(), matches.end());
    if (matches.size() > 1) {
      // The stored format cannot tell their trees apart: none of them is entered.
      if (twinsTold_.insert(path).second) {
        for (const DirectoryEntry* twin : matches) ReportUnstorableName(reporter, parent.path.c_str(), twin->name.c_str());
      }
      return false;
    }
    if (matches.empty()) {
      reached->failure = OpenFailure::Missing;
      return true;
    }
    // Another file system below a checked directory is another drive, or none.
    if (matches[0]->identity.device != parent.directory->Identity().device) {
      TellMountPoint(reporter, path, matches[0]->identity.device);
      return false;
    }
    // What the name stands for now, as the run comes to it: gone, or another directory, since the
    // parent was listed, it is what the run finds (one status read).
    FileVersion now;
    OpenFailure failure = OpenFailure::None;
    if (!DirectoryVersionAt(*parent.directory, matches[0]->name.c_str(), &now, &failure)) {
      reached->failure = failure == OpenFailure::Failed ? OpenFailure::Failed : OpenFailure::Missing;
      return true;
    }
    if (now.identity.device != parent.directory->Identity().device) {
      TellMountPoint(reporter, path, now.identity.device);
      return false;
    }
    // Opened ahead, it is entered through that handle when it is still the directory of the name:
    // the files read ahead came from it.
    if (ahead_ != nullptr) {
      Directory opened = ahead_->OpenedChild(*parent.directory, matches[0]->name, reporter);
      if (opened && opened->Identity() == now.identity) {
        reached->directory = std::move(opened);
        reached->version = now;
      }
    }
    if (!reached->directory) {
      reached->directory = OpenChildDirectory(*parent.directory, matches[0]->name.c_str(), &reached->failure);
      if (reached->directory) reached->version = reached->directory->OpenedVersion();
    }
    if (reached->directory && reached->directory->Identity().device != parent.directory->Identity().device) {
      TellMountPoint(reporter, path, reached->directory->Identity().device);
      reached->directory.reset();
      return false;
    }
    if (reached->directory) reached->realPath = parent.realPath + matches[0]->name + "/";
  }
  if (reached->directory && LiesOnUnmountedDrive(reached->realPath)) {
    // The drive mounted here when it was last checked is not mounted now: what lies under its
    // mount point is not the drive, and the drive's stored data stays.
    reached->directory.reset();
    reached->failure = OpenFailure::Failed;
  }
  if (reached->directory) {
    levels_.push_back(Level{path, reached->directory, reached->realPath, {}, {}, false});
    entered_ = true;
  }
  return true;
}

void DirectoryWalk::TellMountPoint(Reporter& reporter, const std::string& path, uint64_t device) {
  // A pseudo file system or an image mount holds no files of a disk: it is left out unnamed. So
  // is a drive whose root the path list names: it is checked as a path of its own.
  if (DeviceHasNoDrive(device)) return;
  const std::shared_ptr<const DriveTable> table = CurrentDriveTable();
  for (const Drive& drive : table->Drives()) {
    if (drive.device == device && listed_.count(std::string(1, drive.letter) + ":\\") != 0) return;
  }
  if (mountPointsTold_.insert(path).second) ReportJoined(reporter, ResultErrors, kMountPointNotChecked, path.c_str(), "");
}

void DirectoryWalk::Listed(std::vector<DirectoryEntry> entries) {
  if (!entered_) return;
  // Only its subdirectories are looked up again, while its tree is walked: its files go now, so
  // that a directory of a million files does not hold their entries for the rest of its tree.
  std::vector<DirectoryEntry>& kept = levels_.back().entries;
  kept.clear();
  for (DirectoryEntry& entry : entries) {
    if (entry.kind == EntryKind::Directory) kept.push_back(std::move(entry));
  }
  kept.shrink_to_fit();
  // Made by a lister: freed here, it could wait for the allocator's lock of the lister's thread.
  if (released_ != nullptr) released_->Add(std::make_shared<const std::vector<DirectoryEntry>>(std::move(entries)));
}
