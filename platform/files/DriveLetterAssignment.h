#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files/MountInfo.h"

/// A drive letter and the mount point it stands for, as remembered from start to start.
struct DriveLetter {
  char letter = 0;         ///< Lower-case letter, d to z.
  std::string mountPoint;  ///< Real directory.
};

/// The drive letters remembered from earlier starts, given to the same mount points again.
struct DriveLetterMemory {
  std::vector<DriveLetter> letters;  ///< Letters d to z; others and repeats are ignored.
  /// Whether a stored path still uses a letter. A remembered letter whose mount point is not
  /// mounted now goes to a new mount only when no free letter is left and this answers false;
  /// when it is empty, every remembered letter counts as used.
  std::function<bool(char letter)> usedBySavedPath;
};

/// Gives each of mounts (ascending, normalized mount points) its letter, or 0 where none is
/// left: the letter remembered for its mount point, otherwise the lowest free one from d: on.
/// Remembered letters whose mount point is not among mounts stay taken and are put into
/// *unmounted, unless a new mount needs one when no letter is free and no stored path uses it.
std::vector<char> AssignDriveLetters(const std::vector<MountEntry>& mounts, const DriveLetterMemory& memory,
                                     std::vector<DriveLetter>* unmounted);
