/*
 * Builds the table of drives from the system's mounts and answers questions about it. FromSystem
 * puts the root mount first and hands the list to FromMounts, which drops mounts that stand for no
 * drive, gets letters from AssignDriveLetters and finds the drive of the working directory.
 * Remembered letters without a mount are kept beside the drives, so that Assignment can return
 * them to be remembered again. Paths are matched to the longest mount point that holds them, on
 * whole names.
 */
#include "platform/files/DriveTable.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/files/VolumeLabels.h"


namespace {

bool IsPseudoFileSystem(const std::string& type) {
  static const char* const kPseudo[] = {
      "proc",    "sysfs",    "devtmpfs", "devpts",      "cgroup",     "cgroup2",   "securityfs",
      "debugfs", "tracefs",  "pstore",   "bpf",         "mqueue",     "hugetlbfs", "configfs",
      "fusectl", "binfmt_misc", "autofs", "nsfs",       "efivarfs",   "rpc_pipefs", "selinuxfs",
      "devfs",   "usbfs",    "sockfs",   "pipefs",      "anon_inodefs", "xenfs",   "fuse.gvfsd-fuse",
      "fuse.portal", "fuse.lxcfs"};
  for (const char* pseudo : kPseudo) {
    if (type == pseudo) return true;
  }
  return false;
}

// Read-only images and the layered file systems of containers: their files belong to an image,
// not to a disk of the machine.
bool IsImageFileSystem(const std::string& type) {
  static const char* const kImage[] = {"squashfs", "fuse.squashfuse", "squashfuse", "fuse.snapfuse",
                                       "overlay",  "overlayfs", "fuse.fuse-overlayfs", "aufs",
                                       "erofs",    "cramfs",    "romfs"};
  for (const char* image : kImage) {
    if (type == image) return true;
  }
  return false;
}

// The boundary test makes "/dev/shm" lie below "/dev" but not "/devices".
bool IsBelow(const std::string& path, const char* directory) {
  size_t length = std::strlen(directory);
  return path.compare(0, length, directory) == 0 && (path.size() == length || path[length] == '/');
}

// A type not named here, an empty one included, counts as a fixed disk.
DriveType TypeOfFileSystem(const std::string& type) {
  static const char* const kRemote[] = {"nfs",  "nfs4", "cifs",      "smb3",           "smbfs",
                                        "smb",  "fuse.sshfs", "sshfs", "afs", "ceph",
                                        "glusterfs", "fuse.glusterfs", "ncpfs"};
  if (type == "tmpfs" || type == "ramfs") return DriveType::RamDisk;
  if (type == "iso9660" || type == "udf") return DriveType::CdRom;
  for (const char* remote : kRemote) {
    if (type == remote) return DriveType::Remote;
  }
  return DriveType::Fixed;
}

// Whether mountPoint holds path (on a whole-name boundary).
bool HoldsPath(const std::string& mountPoint, const std::string& path) {
  // The root needs a case of its own: its mount point already ends in the slash that the test
  // below looks for after it.
  if (mountPoint == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// Expects a path that HoldsPath accepted for mountPoint. For "/mnt/data" and "/mnt/data/a/b" the
// rest is "/a/b" and the result "a\b"; the mount point itself gives an empty string.
std::string DriveFormBelow(const std::string& mountPoint, const std::string& path) {
  std::string rest = mountPoint == "/" ? path : path.substr(mountPoint.size());
  std::string result;
  for (char c : rest) result += c == '/' ? '\\' : c;
  while (!result.empty() && result.front() == '\\') result.erase(result.begin());
  while (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

char LowerLetter(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

// Whether a mount other than the root file system stands for a drive.
bool GetsLetter(const MountEntry& mount) {
  if (IsPseudoFileSystem(mount.fileSystemType) || IsImageFileSystem(mount.fileSystemType)) {
    return false;
  }
  return !IsBelow(mount.mountPoint, "/proc") && !IsBelow(mount.mountPoint, "/sys") &&
         !IsBelow(mount.mountPoint, "/dev");
}

}  // namespace

// The first of mounts must be the root file system, since it becomes c: whatever its type;
// GetsLetter is asked only about the others. An overlay root thus still has a drive.
DriveTable DriveTable::FromMounts(std::vector<MountEntry> mounts, std::string workingDirectory,
                                  const DriveLetterMemory& memory) {
  DriveTable table;
  if (mounts.empty()) mounts.push_back(MountEntry{"/", "", "", false});
  // Kept as given, before normalizing and filtering, so that Relettered can run the whole
  // assignment again with another memory.
  table.mounts_ = mounts;
  table.workingDirectory_ = workingDirectory;
  for (MountEntry& mount : mounts) mount.mountPoint = NormalizeRealPath(mount.mountPoint);

  const MountEntry& root = mounts.front();
  std::vector<MountEntry> others;
  std::vector<uint64_t> withoutDrive;
  for (size_t i = 1; i < mounts.size(); ++i) {
    const MountEntry& mount = mounts[i];
    if (mount.mountPoint.empty() || mount.mountPoint[0] != '/') continue;
    // The root entry already stands for this point; a repeat would otherwise take a second letter.
    if (mount.mountPoint == root.mountPoint) continue;
    if (!GetsLetter(mount)) {
      // Only noted here: whether the device has a drive through another mount is known once the
      // drives are complete.
      withoutDrive.push_back(mount.device);
      continue;
    }
    // A later mount on the same point hides the earlier one.
    auto same = std::find_if(others.begin(), others.end(), [&](const MountEntry& other) {
      return other.mountPoint == mount.mountPoint;
    });
    if (same != others.end()) {
      *same = mount;
    } else {
      others.push_back(mount);
    }
  }
  // AssignDriveLetters expects ascending mount points, and the order makes new letters depend on
  // the paths rather than on the order of mounting.
  std::stable_sort(others.begin(), others.end(), [](const MountEntry& a, const MountEntry& b) {
    return a.mountPoint < b.mountPoint;
  });

  std::vector<char> letters = AssignDriveLetters(others, memory, &table.unmounted_);
  auto addDrive = [&table](char letter, const MountEntry& mount) {
    Drive drive;
    drive.letter = letter;
    drive.mountPoint = mount.mountPoint;
    drive.type = TypeOfFileSystem(mount.fileSystemType);
    drive.volumeLabel = mount.volumeLabel;
    drive.labelReadable = mount.labelReadable;
    drive.device = mount.device;
    table.drives_.push_back(std::move(drive));
  };
  addDrive('c', root);
  for (size_t i = 0; i < others.size(); ++i) {
    // A mount for which no letter was left gets no drive, so paths on it count as part of the
    // drive whose mount point encloses it.
    if (letters[i] != 0) addDrive(letters[i], others[i]);
  }
  std::sort(table.drives_.begin(), table.drives_.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });

  for (uint64_t device : withoutDrive) {
    bool ofDrive = std::any_of(table.drives_.begin(), table.drives_.end(),
                               [device](const Drive& drive) { return drive.device == device; });
    // Device 0 is left out, as is a device that some drive also shows, because its files can be
    // reached through that letter.
    if (device != 0 && !ofDrive) table.noDriveDevices_.push_back(device);
  }

  std::string working = NormalizeRealPath(workingDirectory);
  // Points into drives_, so the vector must not grow or be sorted from here on.
  Drive* current = nullptr;
  for (Drive& drive : table.drives_) {
    if (!HoldsPath(drive.mountPoint, working)) continue;
    // The longest mount point wins: for "/mnt/data/x", a drive on "/mnt/data" is preferred to c:
    // on "/".
    if (current == nullptr || drive.mountPoint.size() > current->mountPoint.size()) current = &drive;
  }
  // After the sort by letter the front is c:, which serves when no drive holds the working
  // directory.
  if (current == nullptr) current = &table.drives_.front();
  table.currentLetter_ = current->letter;
  if (HoldsPath(current->mountPoint, working)) {
    current->currentDirectory = DriveFormBelow(current->mountPoint, working);
  }
  return table;
}

DriveTable DriveTable::FromSystem(const DriveLetterMemory& memory) {
  std::vector<MountEntry> systemMounts = ReadMountsWithLabels(ReadOwnMountInfo(), "/dev/disk/by-label");

  std::vector<MountEntry> mounts;
  // The root file system first; the last mount on "/" is the one that is visible.
  MountEntry root{"/", "", "", false};
  for (const MountEntry& mount : systemMounts) {
    if (mount.mountPoint == "/") root = mount;
  }
  mounts.push_back(root);
  for (const MountEntry& mount : systemMounts) {
    if (mount.mountPoint != "/") mounts.push_back(mount);
  }

  std::string working;
  char buffer[PATH_MAX];
  // When getcwd fails, as it does if the directory was deleted, working stays empty.
  if (getcwd(buffer, sizeof buffer) != nullptr) working = buffer;
  return FromMounts(std::move(mounts), std::move(working), memory);
}

const Drive* DriveTable::Find(char letter) const {
  letter = LowerLetter(letter);
  for (const Drive& drive : drives_) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

DriveTable DriveTable::Relettered(const DriveLetterMemory& memory) const {
  return FromMounts(mounts_, workingDirectory_, memory);
}

bool DriveTable::IsUnmounted(char letter) const {
  letter = LowerLetter(letter);
  return std::any_of(unmounted_.begin(), unmounted_.end(),
                     [letter](const DriveLetter& entry) { return entry.letter == letter; });
}

bool DriveTable::LiesOnUnmountedDrive(const std::string& realDirectory) const {
  // Asked for every directory a run enters: most often no drive is remembered unmounted.
  if (unmounted_.empty() || realDirectory.empty() || realDirectory[0] != '/') return false;
  const std::string directory = NormalizeRealPath(realDirectory);
  // The mount point that holds the directory most closely, mounted now or remembered.
  size_t unmounted = 0;
  for (const DriveLetter& entry : unmounted_) {
    // Lengths can stand for the mount points themselves, because all those that hold the same
    // directory are prefixes of one another.
    if (HoldsPath(entry.mountPoint, directory)) unmounted = std::max(unmounted, entry.mountPoint.size());
  }
  // Zero can only mean that no remembered point holds the directory, as a mount point has at least
  // one character.
  if (unmounted == 0) return false;
  for (const Drive& drive : drives_) {
    // With "/mnt/usb" (8 characters) remembered but unmounted, "/mnt/usb/a" is held by c: on "/"
    // with length 1 only, so the answer is true. A drive mounted on "/mnt/usb/a" has length 10 and
    // makes it false.
    if (HoldsPath(drive.mountPoint, directory) && drive.mountPoint.size() > unmounted) return false;
  }
  return true;
}

// Joins the unmounted letters with those in use, so that a disk absent now finds its letter again
// later. The c: drive is left out because it goes to the root mount without being remembered.
std::vector<DriveLetter> DriveTable::Assignment() const {
  std::vector<DriveLetter> taken = unmounted_;
  for (const Drive& drive : drives_) {
    if (drive.letter != 'c') taken.push_back(DriveLetter{drive.letter, drive.mountPoint});
  }
  std::sort(taken.begin(), taken.end(),
            [](const DriveLetter& a, const DriveLetter& b) { return a.letter < b.letter; });
  return taken;
}

bool DriveTable::DeviceHasNoDrive(uint64_t device) const {
  return std::find(noDriveDevices_.begin(), noDriveDevices_.end(), device) != noDriveDevices_.end();
}

// Gives a lower-case drive path ending in a backslash: "/mnt/data/My Docs" on d: becomes "d:\my
// docs\", and the mount point itself "d:\". On failure *drivePath is left untouched.
bool DrivePathOfRealDirectory(const DriveTable& table, const std::string& realDirectory,
                              std::string* drivePath) {
  char resolved[PATH_MAX];
  // Resolving links first makes the match use the place where the directory really is; realpath
  // fails when the directory does not exist.
  if (realpath(realDirectory.c_str(), resolved) == nullptr) return false;
  const std::string real = resolved;
  const Drive* best = nullptr;
  size_t bestLength = 0;
  for (const Drive& drive : table.Drives()) {
    std::string mount = drive.mountPoint;
    if (mount.size() > 1 && mount.back() == '/') mount.pop_back();
    // The slash added to the mount point keeps "/mnt/data" from matching "/mnt/data2".
    const bool holds = mount == "/" || real == mount || real.rfind(mount + "/", 0) == 0;
    if (holds && (best == nullptr || mount.size() > bestLength)) {
      best = &drive;
      bestLength = mount.size();
    }
  }
  if (best == nullptr) return false;
  // Length 1 means the mount is "/", whose single character is the leading slash itself.
  std::string below = bestLength == 1 ? real.substr(1) : real.substr(bestLength);
  if (!below.empty() && below.front() == '/') below.erase(0, 1);
  std::string path = std::string(1, best->letter) + ":\\";
  for (char c : below) path += c == '/' ? '\\' : c;
  // Skipped for the drive's root, which already ends in the backslash after the colon.
  if (!below.empty()) path += '\\';
  // Only A-Z are changed, so the bytes of other letters in UTF-8 names stay as they are.
  for (char& c : path) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  *drivePath = path;
  return true;
}
