/*
 * Keeps one drive table for the process and answers drive questions from it. CurrentDriveTable
 * hands out the shared const table under the mutex, building it on first use, and
 * InstallDriveTable swaps the pointer, so tables already handed out stay unchanged. The text
 * getters empty the caller's buffer, look the drive up by letter and copy the answer out only if
 * it fits.
 */
#include "platform/files/InstalledDrives.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Guards installedTable and installations together, so that a generation read with a table belongs
// to that table.
std::mutex tableMutex;
std::shared_ptr<const DriveTable> installedTable;
uint64_t installations = 0;

bool CopyOut(const std::string& text, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return false;
  // The terminator needs a byte too: with capacity 4, "abc" fits, while "abcd" leaves an empty
  // string and returns false.
  if (text.size() >= capacity) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// Empties buffer (where it has room) before an answer is copied into it.
void ClearOut(char* buffer, size_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
}

}  // namespace

void InstallDriveTable(DriveTable table) {
  // Built before the lock is taken, so that readers do not wait for the allocation.
  auto replacement = std::make_shared<const DriveTable>(std::move(table));
  std::lock_guard<std::mutex> lock(tableMutex);
  installedTable = std::move(replacement);
  ++installations;
}

std::shared_ptr<const DriveTable> CurrentDriveTable(uint64_t* generation) {
  std::lock_guard<std::mutex> lock(tableMutex);
  // Building under the lock gives concurrent first callers the same table. The mutex is not
  // recursive, so DriveTable::FromSystem must not call back into CurrentDriveTable.
  if (!installedTable) {
    installedTable = std::make_shared<const DriveTable>(DriveTable::FromSystem());
    ++installations;
  }
  if (generation != nullptr) *generation = installations;
  return installedTable;
}

std::vector<char> GetDriveLetters() {
  std::vector<char> letters;
  for (const Drive& drive : CurrentDriveTable()->Drives()) letters.push_back(drive.letter);
  return letters;
}

DriveType GetDriveType(const char* root) {
  if (root == nullptr || root[0] == '\0') return DriveType::NoRootDirectory;
  // Held in a local so that the table drive points into outlives its use, even if another is
  // installed meanwhile.
  auto table = CurrentDriveTable();
  const Drive* drive = table->Find(root[0]);
  return drive != nullptr ? drive->type : DriveType::NoRootDirectory;
}

bool GetVolumeLabel(const char* root, char* label, size_t capacity) {
  // Done ahead of the checks, so that an early false leaves no stale text in label.
  ClearOut(label, capacity);
  if (root == nullptr || root[0] == '\0') return false;
  auto table = CurrentDriveTable();
  const Drive* drive = table->Find(root[0]);
  if (drive == nullptr || !drive->labelReadable) return false;
  return CopyOut(drive->volumeLabel, label, capacity);
}

bool GetDriveMountPoint(const char* root, char* buffer, size_t capacity) {
  ClearOut(buffer, capacity);
  if (root == nullptr || root[0] == '\0') return false;
  auto table = CurrentDriveTable();
  const Drive* drive = table->Find(root[0]);
  return drive != nullptr && CopyOut(drive->mountPoint, buffer, capacity);
}

char GetCurrentDriveLetter() { return CurrentDriveTable()->CurrentLetter(); }

bool GetDriveCurrentDirectory(char letter, char* buffer, size_t capacity) {
  ClearOut(buffer, capacity);
  auto table = CurrentDriveTable();
  const Drive* drive = table->Find(letter);
  return drive != nullptr && CopyOut(drive->currentDirectory, buffer, capacity);
}

bool DeviceHasNoDrive(uint64_t device) { return CurrentDriveTable()->DeviceHasNoDrive(device); }

bool LiesOnUnmountedDrive(const std::string& realDirectory) {
  return CurrentDriveTable()->LiesOnUnmountedDrive(realDirectory);
}
