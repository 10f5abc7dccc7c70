#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/DriveLetterAssignment.h"  // IWYU pragma: export
#include "platform/files/MountInfo.h"              // IWYU pragma: export
#include "platform/files/VolumeLabels.h"           // IWYU pragma: export

/// What kind of storage a drive letter stands for.
enum class DriveType { Unknown, NoRootDirectory, Removable, Fixed, Remote, CdRom, RamDisk };

/// One drive letter and what it maps to.
struct Drive {
  char letter = 0;               ///< Lower-case drive letter.
  std::string mountPoint;        ///< Real directory of the drive's root.
  DriveType type = DriveType::Unknown;
  std::string volumeLabel;       ///< The label, when labelReadable.
  bool labelReadable = false;    ///< Whether the label could be read.
  std::string currentDirectory;  ///< Below the root, "dir\sub" form, "" at the root.
  uint64_t device = 0;           ///< Device number of the drive's file system (0 when not known).
};

/// The drive letters of the machine: c: is the root file system; the other real file systems
/// keep the letters remembered for their mount points, and the others take the free letters
/// from d: on in ascending order of their mount points. Pseudo file systems, image and container
/// mounts (squashfs, overlay and the like) and mounts below /proc, /sys and /dev get no letter.
class DriveTable {
 public:
  /// Builds the table from a list of mounts; the first entry becomes c: whatever its mount
  /// point, the others are filtered and lettered as the class describes.
  static DriveTable FromMounts(std::vector<MountEntry> mounts, std::string workingDirectory,
                               const DriveLetterMemory& memory = {});
  /// Builds the table from /proc/self/mountinfo and the process's working directory.
  static DriveTable FromSystem(const DriveLetterMemory& memory = {});

  /// The same mounts and working directory lettered again with memory.
  DriveTable Relettered(const DriveLetterMemory& memory) const;

  /// The mounted drives in ascending letter order.
  const std::vector<Drive>& Drives() const { return drives_; }
  /// The mounted drive of letter (either case), or nullptr.
  const Drive* Find(char letter) const;
  /// Whether letter (either case) stands for a remembered mount point that is not mounted now.
  bool IsUnmounted(char letter) const;
  /// Whether realDirectory lies at or below the mount point of a remembered drive that is not
  /// mounted now (and on no drive mounted deeper): what is there is not the drive's.
  bool LiesOnUnmountedDrive(const std::string& realDirectory) const;
  /// The remembered drives that are not mounted now, in ascending letter order.
  const std::vector<DriveLetter>& Unmounted() const { return unmounted_; }
  /// The letters d to z that are taken, mounted or not, in ascending order: what is remembered
  /// for the next start.
  std::vector<DriveLetter> Assignment() const;
  /// Whether device belongs to a file system that no drive stands for (a pseudo file system, an
  /// image or container mount, one below /proc, /sys or /dev) and to no drive's file system.
  bool DeviceHasNoDrive(uint64_t device) const;
  /// Lower-case letter of the drive holding the working directory.
  char CurrentLetter() const { return currentLetter_; }

 private:
  std::vector<MountEntry> mounts_;
  std::string workingDirectory_;
  std::vector<Drive> drives_;
  std::vector<DriveLetter> unmounted_;
  std::vector<uint64_t> noDriveDevices_;
  char currentLetter_ = 'c';
};

/// The path form of a real directory under table ("c:\\dir\\sub\\": the drive whose mount point
/// holds it most closely, letters A-Z lower-cased, ending in a backslash); false when the
/// directory does not exist or lies on no drive.
bool DrivePathOfRealDirectory(const DriveTable& table, const std::string& realDirectory,
                              std::string* drivePath);

// Most users of a drive table want the installed one as well.
#include "platform/files/InstalledDrives.h"  // IWYU pragma: export
