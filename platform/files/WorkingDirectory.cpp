#include "platform/files/WorkingDirectory.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>

#include "platform/files/InstalledDrives.h"

namespace {

std::once_flag openedOnce;
Directory working;
std::string workingName;  // the real name the working directory was opened by

void OpenWorking() {
  // Its real name, as the kernel gives it: no drive form, no lower-casing, no mapping back.
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return;
  // The directory the process is in, not what its name leads to by now: whoever may change a
  // directory above it could have put a link in its place since.
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  auto directory = std::make_shared<const DirectoryHandle>(fd);
  if (directory->Fd() < 0) return;
  working = std::move(directory);
  workingName = buffer;
}

}  // namespace

Directory WorkingDirectory() {
  std::call_once(openedOnce, OpenWorking);
  return working;
}

int WorkingDirectoryFd() {
  const Directory directory = WorkingDirectory();
  return directory ? directory->Fd() : -1;
}

bool IsWorkingDirectory(const FileIdentity& identity) {
  const Directory directory = WorkingDirectory();
  return directory && directory->Identity() == identity;
}

std::string WorkingDirectoryDrivePath() {
  if (!WorkingDirectory()) return std::string();
  const std::shared_ptr<const DriveTable> table = CurrentDriveTable();
  const Drive* drive = table->Find(table->CurrentLetter());
  if (drive == nullptr) return std::string();
  // Only a drive table made for this process's working directory names it (a table made up
  // for other directories, as tests do, names none).
  // Compared in drive form, where a "\\" in a real name and a separator look alike, as they do
  // in the path texts the program builds.
  std::string mount = drive->mountPoint;
  while (mount.size() > 1 && mount.back() == '/') mount.pop_back();
  if (mount != "/" && workingName != mount && workingName.rfind(mount + "/", 0) != 0) return std::string();
  std::string below;
  for (char c : workingName.substr(mount == "/" ? 0 : mount.size())) below += c == '/' ? '\\' : c;
  while (!below.empty() && below.front() == '\\') below.erase(below.begin());
  while (!below.empty() && below.back() == '\\') below.pop_back();
  if (below != drive->currentDirectory) return std::string();
  std::string path = std::string(1, drive->letter) + ":\\" + drive->currentDirectory;
  for (char& c : path) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (path.back() != '\\') path += '\\';
  return path;
}
