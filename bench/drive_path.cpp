// Prints the drive form the program uses for a real directory ("c:\tmp\trees\big" for
// /tmp/trees/big when / is drive c:), without a trailing backslash, as a path list file holds it.
// The drive is the one whose mount point holds the directory most closely; the result is
// checked by mapping it back, so a path the program could not find is refused.
//
//   korvelin-drivepath DIR

#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "platform/files/InstalledDrives.h"
#include "platform/files/PathMapping.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvelin-drivepath DIR\n");
    return 2;
  }
  std::string drivePath;
  if (!DrivePathOfRealDirectory(*CurrentDriveTable(), argv[1], &drivePath)) {
    std::fprintf(stderr, "korvelin-drivepath: %s is no directory on a drive\n", argv[1]);
    return 1;
  }
  char resolved[PATH_MAX];
  const std::string real = realpath(argv[1], resolved) != nullptr ? resolved : argv[1];
  // The path list file names a directory without its last backslash; a root keeps it.
  if (drivePath.size() > 3) drivePath.pop_back();

  std::string mappedBack;
  std::string withSeparator = drivePath.back() == '\\' ? drivePath : drivePath + '\\';
  std::string expected = real == "/" ? real : real + '/';
  if (!MapToRealPath(withSeparator.c_str(), &mappedBack) || mappedBack != expected) {
    std::fprintf(stderr, "korvelin-drivepath: %s maps back to %s, not %s\n", drivePath.c_str(),
                 mappedBack.c_str(), expected.c_str());
    return 1;
  }
  std::printf("%s\n", drivePath.c_str());
  return 0;
}
