/*
 * Turns the arguments and the current directory into a profile name, an auto-run flag and a
 * lower-case drive-form path. CheckProfileName has to pass first, because ReadCommandLine copies
 * the same argument without checking it again. Both fall back to the same default name, so a
 * change to one must be made in the other.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

#include "core/ProgramFiles.h"
#include "platform/files/InstalledDrives.h"
#include "platform/system/StringCompare.h"

namespace {
constexpr size_t kPathLimit = kPathCapacity - 1;

// "]" would end the settings section of the profile early.
bool IsRefusedCharacter(unsigned char c) {
  // Bytes from 0x80 up pass, so UTF-8 names are accepted; as signed values they would count as
  // below 0x20.
  return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == ']';
}
}  // namespace

void ReadCommandLine(int argc, char* argv[], ProcessValues& process) {
  if (argc < 2) {
    std::snprintf(process.ProfileName, sizeof process.ProfileName, "%s", "KORVELIN");
  } else {
    std::snprintf(process.ProfileName, sizeof process.ProfileName, "%s", argv[1]);
  }
  process.AutoRun = 0;
  // A "-a" given as the first argument is a profile name and leaves this 0.
  if (argc >= 3) process.AutoRun = lstrcmpA(argv[2], "-a") == 0 ? 1 : 0;
}

bool CheckProfileName(int argc, char* argv[], const char* workDirectory, char* message,
                      size_t capacity) {
  const char* name = argc < 2 ? "KORVELIN" : argv[1];
  size_t length = std::strlen(name);
  // A settings section name loses the blanks at its ends, so a name with such a blank, or an
  // empty one, would share another profile's section or make a hidden ".PTH".
  bool refused = length == 0 || name[0] == ' ' || name[length - 1] == ' ' ||
                 length > kNameCapacity - 1 || std::strcmp(name, ".") == 0 ||
                 std::strcmp(name, "..") == 0;
  for (size_t i = 0; i < length && !refused; ++i) {
    refused = IsRefusedCharacter(static_cast<unsigned char>(name[i]));
  }
  size_t directory = std::strlen(workDirectory);
  size_t longestName = length + kLongestProfileSuffix;
  if (longestName < kLongestFixedName) longestName = kLongestFixedName;
  // A directory of 250 characters leaves 9 for the longest file name, be it a fixed one or the
  // profile with its suffix.
  refused = refused || directory + longestName > kPathLimit;
  if (!refused) return true;
  // The result is the uncut length, 22, even when capacity is smaller, hence the bounds checks on
  // used below.
  size_t used = static_cast<size_t>(std::snprintf(message, capacity, "Invalid profile name: "));
  for (size_t i = 0; i < length && used + 1 < capacity; ++i, ++used) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    message[used] = (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  }
  if (capacity > 0) message[used < capacity ? used : capacity - 1] = '\0';
  return false;
}

bool BuildCurrentDirectoryPath(char* path, size_t capacity) {
  char letter = GetCurrentDriveLetter();
  char directory[4096];
  if (!GetDriveCurrentDirectory(letter, directory, sizeof directory)) directory[0] = '\0';
  int written = std::snprintf(path, capacity, "%c:\\%s", letter, directory);
  if (written < 0 || static_cast<size_t>(written) >= capacity) return false;
  LowerCaseAZ(path);
  size_t length = static_cast<size_t>(written);
  if (path[length - 1] != '\\') {
    // The backslash and the null need two bytes: with a capacity of 260, 258 characters still fit
    // and 259 do not.
    if (length + 1 >= capacity) return false;
    path[length] = '\\';
    path[length + 1] = '\0';
  }
  return true;
}
