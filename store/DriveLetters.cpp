#include "store/DriveLetters.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FileAttributes.h"
#include "platform/files/FindFile.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PrivateProfile.h"
#include "platform/files/TextFile.h"
#include "platform/system/StringCompare.h"
#include "store/Settings.h"

namespace {

// Room for the longest real path and its terminator.
constexpr unsigned long kMountPointCapacity = 4097;

std::string SettingsPath(const char* workDirectory) {
  return std::string(workDirectory) + kSettingsFileName;
}

std::string LetterKey(char letter) { return std::string(1, letter); }

std::vector<DriveLetter> ReadRememberedLetters(const std::string& settingsPath) {
  std::vector<DriveLetter> letters;
  for (char letter = 'd'; letter <= 'z'; ++letter) {
    char value[kMountPointCapacity];
    GetPrivateProfileString(kDriveLettersSection, LetterKey(letter).c_str(), "", value,
                            sizeof value, settingsPath.c_str());
    if (value[0] == '/') letters.push_back(DriveLetter{letter, value});
  }
  return letters;
}

bool EndsWithAZ(const std::string& name, const char* suffix) {
  std::string end(suffix);
  return name.size() > end.size() &&
         lstrcmpiA(name.c_str() + name.size() - end.size(), end.c_str()) == 0;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The drive-form path of a path list line ("x:\...") or of a combined file's section head
// ("\tcount\tx:\..."), or null when the line holds none.
const char* PathOfLine(const char* line) {
  const char* path = line;
  if (*path == '\t') {
    ++path;
    while (*path >= '0' && *path <= '9') ++path;
    if (*path != '\t') return nullptr;
    ++path;
  }
  return IsLetter(path[0]) && path[1] == ':' && path[2] == '\\' ? path : nullptr;
}

// Calls visit with every drive-form path that the path lists and combined files in workDirectory
// name, the path lists first, and whether a path list names it (rather than a combined file's
// section head), until visit answers false. A line longer than the buffer is read in pieces, and
// a piece may look like a path: that only keeps a letter taken that could have been given away.
// False when one of the files cannot be read: it may name any path.
bool VisitSavedPaths(const std::string& workDirectory,
                     const std::function<bool(const char* path, bool inPathList)>& visit) {
  std::vector<std::string> names;
  FindFile search;
  FindData found{};
  std::string pattern = workDirectory + "*.*";
  for (bool more = search.First(pattern.c_str(), kAttributeSystem | kAttributeHidden, &found,
                                FindDetail::NamesAndKinds);
       more; more = search.Next(&found)) {
    std::string name = found.name;
    if (EndsWithAZ(name, ".PTH") || EndsWithAZ(name, ".ALL")) names.push_back(name);
  }
  search.Close();
  // The path lists are short; the combined files are read only when they are still needed.
  std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return EndsWithAZ(name, ".PTH"); });
  for (const std::string& name : names) {
    TextFile file;
    if (!file.Open((workDirectory + name).c_str(), TextMode::Read)) return false;
    const bool pathList = EndsWithAZ(name, ".PTH");
    char line[1024];
    while (file.ReadLine(line, sizeof line)) {
      line[std::strcspn(line, "\r\n")] = '\0';
      const char* path = PathOfLine(line);
      if (path != nullptr && !visit(path, pathList)) return true;
    }
  }
  return true;
}

// The drive letters named by the path lists and combined files in workDirectory.
std::vector<bool> LettersOfSavedPaths(const std::string& workDirectory) {
  std::vector<bool> used(26, false);
  if (!VisitSavedPaths(workDirectory, [&used](const char* path, bool) {
        used[static_cast<size_t>((path[0] | 0x20) - 'a')] = true;
        return true;
      })) {
    // A stored file that cannot be read may name any drive.
    return std::vector<bool>(26, true);
  }
  return used;
}

bool IsMountedNow(const DriveTable& table, const std::string& mountPoint) {
  const std::string point = NormalizeRealPath(mountPoint);
  for (const Drive& drive : table.Drives()) {
    if (NormalizeRealPath(drive.mountPoint) == point) return true;
  }
  return false;
}

// The remembered letters without the drives a mount made for a while: a letter whose mount point
// is not mounted now is kept only while a path list or combined file in workDirectory names a
// path by it, or a path list names a path at or below its mount point through the drive that
// holds the mount point now ("c:\mnt\disk\..."), so that the drive's stored data is known as the
// drive's and not taken for its mount point's directory. A combined file's sections below a mount
// point that was not listed itself were never the drive's: the walk does not enter it.
std::vector<DriveLetter> LettersStillNamed(const std::vector<DriveLetter>& remembered, const std::string& workDirectory) {
  const std::shared_ptr<const DriveTable> table = CurrentDriveTable();
  std::vector<DriveLetter> unmounted;
  for (const DriveLetter& letter : remembered) {
    if (!IsMountedNow(*table, letter.mountPoint)) unmounted.push_back(letter);
  }
  if (unmounted.empty()) return remembered;
  // Each unmounted letter's own prefix ("d:\") and the one through the drive holding its mount point.
  std::vector<std::string> prefixes;
  for (const DriveLetter& letter : unmounted) {
    std::string through;
    if (!DrivePathOfRealDirectory(*table, letter.mountPoint, &through)) through.clear();
    prefixes.push_back(through);
  }
  std::vector<bool> named(unmounted.size(), false);
  const bool readable = VisitSavedPaths(workDirectory, [&](const char* path, bool inPathList) {
    std::string text = LowerCasedAZ(path);
    if (text.back() != '\\') text += '\\';
    for (size_t i = 0; i < unmounted.size(); ++i) {
      const bool byLetter = text[0] == unmounted[i].letter;
      const bool through =
          inPathList && !prefixes[i].empty() && text.compare(0, prefixes[i].size(), prefixes[i]) == 0;
      if (byLetter || through) named[i] = true;
    }
    return std::find(named.begin(), named.end(), false) != named.end();
  });
  if (!readable) return remembered;
  std::vector<DriveLetter> kept;
  for (const DriveLetter& letter : remembered) {
    bool forgotten = false;
    for (size_t i = 0; i < unmounted.size(); ++i) forgotten = forgotten || (unmounted[i].letter == letter.letter && !named[i]);
    if (!forgotten) kept.push_back(letter);
  }
  return kept;
}

bool Storable(const std::string& mountPoint) {
  if (mountPoint.empty() || mountPoint.back() == ' ' || mountPoint.back() == '\t') return false;
  for (char c : mountPoint) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

}  // namespace

void InstallRememberedDriveLetters(const char* workDirectory) {
  const std::string directory = workDirectory;
  DriveLetterMemory memory;
  memory.letters = LettersStillNamed(ReadRememberedLetters(SettingsPath(workDirectory)), directory);
  std::vector<bool> used;
  bool scanned = false;
  memory.usedBySavedPath = [&](char letter) {
    // The stored files are read only when a letter has to be given away, which is rare.
    if (!scanned) used = LettersOfSavedPaths(directory);
    scanned = true;
    return used[static_cast<size_t>(letter - 'a')];
  };
  InstallDriveTable(CurrentDriveTable()->Relettered(memory));
}

bool SaveDriveLetters(const char* workDirectory) {
  const std::string settingsPath = SettingsPath(workDirectory);
  std::vector<DriveLetter> remembered = ReadRememberedLetters(settingsPath);
  const std::vector<DriveLetter> assignment = CurrentDriveTable()->Assignment();
  bool written = true;
  // A letter no longer taken (its mount gone and no stored path on it) is forgotten: the key
  // stays, empty, so that the rest of the file keeps its bytes.
  for (const DriveLetter& old : remembered) {
    bool taken = false;
    for (const DriveLetter& letter : assignment) taken = taken || letter.letter == old.letter;
    if (taken) continue;
    written = WritePrivateProfileString(kDriveLettersSection, LetterKey(old.letter).c_str(), "", settingsPath.c_str()) &&
              written;
  }
  for (const DriveLetter& letter : assignment) {
    if (!Storable(letter.mountPoint)) continue;
    bool same = false;
    for (const DriveLetter& old : remembered) {
      same = same || (old.letter == letter.letter && old.mountPoint == letter.mountPoint);
    }
    if (same) continue;
    written = WritePrivateProfileString(kDriveLettersSection, LetterKey(letter.letter).c_str(),
                                        letter.mountPoint.c_str(), settingsPath.c_str()) &&
              written;
  }
  return written;
}
