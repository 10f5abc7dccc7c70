#include "store/DriveLetters.h"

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

// Marks the drive letter of a path list line ("x:\...") or of a combined file's section head
// ("\tcount\tx:\...").
void MarkLetterOfLine(const char* line, bool used[26]) {
  const char* path = line;
  if (*path == '\t') {
    ++path;
    while (*path >= '0' && *path <= '9') ++path;
    if (*path != '\t') return;
    ++path;
  }
  if (IsLetter(path[0]) && path[1] == ':' && path[2] == '\\') used[(path[0] | 0x20) - 'a'] = true;
}

// The drive letters named by the path lists and combined files in workDirectory. A line longer
// than the buffer is read in pieces, and a piece may look like a path: that only keeps a letter
// taken that could have been given away.
std::vector<bool> LettersOfSavedPaths(const std::string& workDirectory) {
  bool used[26] = {};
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
  for (const std::string& name : names) {
    TextFile file;
    if (!file.Open((workDirectory + name).c_str(), TextMode::Read)) {
      // A stored file that cannot be read may name any drive.
      return std::vector<bool>(26, true);
    }
    char line[1024];
    while (file.ReadLine(line, sizeof line)) MarkLetterOfLine(line, used);
  }
  return std::vector<bool>(used, used + 26);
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
  memory.letters = ReadRememberedLetters(SettingsPath(workDirectory));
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
  bool written = true;
  for (const DriveLetter& letter : CurrentDriveTable()->Assignment()) {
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
