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

#include "platform/files/DriveTable.h"
#include "platform/files/PathMapping.h"

namespace {

bool Holds(const std::string& mountPoint, const std::string& path) {
  if (mountPoint == "/") return true;
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvelin-drivepath DIR\n");
    return 2;
  }
  char resolved[PATH_MAX];
  if (realpath(argv[1], resolved) == nullptr) {
    std::fprintf(stderr, "korvelin-drivepath: no such directory %s\n", argv[1]);
    return 1;
  }
  const std::string real = resolved;
  const Drive* best = nullptr;
  for (const Drive& drive : CurrentDriveTable().Drives()) {
    if (!Holds(drive.mountPoint, real)) continue;
    if (best == nullptr || drive.mountPoint.size() > best->mountPoint.size()) best = &drive;
  }
  if (best == nullptr) {
    std::fprintf(stderr, "korvelin-drivepath: %s is on no drive\n", real.c_str());
    return 1;
  }
  std::string rest = best->mountPoint == "/" ? real : real.substr(best->mountPoint.size());
  std::string drivePath(1, best->letter);
  drivePath += ':';
  for (char c : rest) drivePath += c == '/' ? '\\' : c;
  if (drivePath.size() == 2) drivePath += '\\';  // A drive root keeps its backslash.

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
