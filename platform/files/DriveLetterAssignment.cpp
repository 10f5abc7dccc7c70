/*
 * Matches mounts to remembered letters first and only then hands out letters to the rest. Both
 * passes share a table of owners indexed by letter, in which d is 3 and z is 25, and flags for the
 * letters mounted now.
 */
#include "platform/files/DriveLetterAssignment.h"

namespace {

char LowerLetter(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

}  // namespace

std::vector<char> AssignDriveLetters(const std::vector<MountEntry>& mounts, const DriveLetterMemory& memory,
                                     std::vector<DriveLetter>* unmounted) {
  std::vector<char> letters(mounts.size(), 0);
  std::string owner[26];  // Remembered mount point of each letter a to z.
  for (const DriveLetter& remembered : memory.letters) {
    char letter = LowerLetter(remembered.letter);
    if (letter < 'd' || letter > 'z' || remembered.mountPoint.empty() ||
        remembered.mountPoint[0] != '/') {
      continue;
    }
    std::string point = NormalizeRealPath(remembered.mountPoint);
    // The first memory of a letter or of a mount point wins, so no point can own two letters.
    if (point == "/" || !owner[letter - 'a'].empty()) continue;
    bool repeated = false;
    for (const std::string& other : owner) repeated = repeated || other == point;
    if (!repeated) owner[letter - 'a'] = point;
  }
  bool mounted[26] = {};
  for (size_t i = 0; i < mounts.size(); ++i) {
    for (int l = 'd' - 'a'; l <= 'z' - 'a'; ++l) {
      if (owner[l] == mounts[i].mountPoint) {
        letters[i] = static_cast<char>('a' + l);
        mounted[l] = true;
      }
    }
  }
  // Starts only after all remembered mounts are matched; otherwise the search below could take a
  // letter whose own mount comes later in the list.
  for (size_t i = 0; i < mounts.size(); ++i) {
    if (letters[i] != 0) continue;
    int free = -1;
    for (int l = 'd' - 'a'; l <= 'z' - 'a' && free < 0; ++l) {
      if (owner[l].empty()) free = l;
    }
    for (int l = 'd' - 'a'; l <= 'z' - 'a' && free < 0; ++l) {
      char letter = static_cast<char>('a' + l);
      if (!mounted[l] && memory.usedBySavedPath && !memory.usedBySavedPath(letter)) free = l;
    }
    if (free < 0) continue;
    // Overwriting the owner makes the letter's old mount point forgotten, so it is not reported as
    // unmounted.
    owner[free] = mounts[i].mountPoint;
    mounted[free] = true;
    letters[i] = static_cast<char>('a' + free);
  }
  for (int l = 'd' - 'a'; l <= 'z' - 'a'; ++l) {
    if (!owner[l].empty() && !mounted[l]) {
      unmounted->push_back(DriveLetter{static_cast<char>('a' + l), owner[l]});
    }
  }
  return letters;
}
