#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// What kind of storage a drive letter stands for.
enum class DriveType { Unknown, NoRootDirectory, Removable, Fixed, Remote, CdRom, RamDisk };

/// One mounted file system as the drive table sees it.
struct MountEntry {
  std::string mountPoint;      ///< Real directory, such as "/" or "/mnt/data".
  std::string fileSystemType;  ///< Such as "ext4", "tmpfs", "nfs4".
  std::string volumeLabel;     ///< The label, when labelReadable.
  bool labelReadable = false;  ///< Whether volumeLabel holds the file system's label.
};

/// One drive letter and what it maps to.
struct Drive {
  char letter = 0;               ///< Lower-case drive letter.
  std::string mountPoint;        ///< Real directory of the drive's root.
  DriveType type = DriveType::Unknown;
  std::string volumeLabel;       ///< The label, when labelReadable.
  bool labelReadable = false;    ///< Whether the label could be read.
  std::string currentDirectory;  ///< Below the root, "dir\sub" form, "" at the root.
};

/// The drive letters of the machine: c: is the root file system, the other real file systems
/// follow from d: in ascending order of their mount points.
class DriveTable {
 public:
  /// Builds the table from a list of mounts; the first entry becomes c: whatever its mount
  /// point, the others are filtered and lettered in ascending order of mount point.
  static DriveTable FromMounts(std::vector<MountEntry> mounts, std::string workingDirectory);
  /// Builds the table from /proc/self/mountinfo and the process's working directory.
  static DriveTable FromSystem();

  /// The drives in ascending letter order.
  const std::vector<Drive>& Drives() const { return drives_; }
  /// The drive of letter (either case), or nullptr.
  const Drive* Find(char letter) const;
  /// Lower-case letter of the drive holding the working directory.
  char CurrentLetter() const { return currentLetter_; }

 private:
  std::vector<Drive> drives_;
  char currentLetter_ = 'c';
};

/// Parses the text of a mountinfo file into mounts, in file order, with labels not readable.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

/// Parses the text of a mountinfo file and takes each mount's label from labelDirectory, whose
/// symbolic links are named after the labels and point at the devices (as /dev/disk/by-label).
std::vector<MountEntry> ReadMountsWithLabels(const std::string& mountInfoText,
                                             const std::string& labelDirectory);

/// Makes table the process-wide drive table used by every drive-form path.
void InstallDriveTable(DriveTable table);
/// The process-wide drive table; built from the system on first use when none was installed.
/// The reference stays valid until the next InstallDriveTable.
const DriveTable& CurrentDriveTable();

/// The drive letters, lower case, ascending.
std::vector<char> GetDriveLetters();
/// The type of the drive of root ("x:\" or a letter); NoRootDirectory for an unknown drive.
DriveType GetDriveType(const char* root);
/// Copies the volume label of the drive of root into label; false when the drive is unknown,
/// its label is not readable or does not fit capacity (label then empty when capacity allows).
bool GetVolumeLabel(const char* root, char* label, size_t capacity);
/// Lower-case letter of the current drive.
char GetCurrentDriveLetter();
/// Copies the current directory of the drive ("dir\sub", "" at the root, original letter case)
/// into buffer; false when the letter is unknown or the text does not fit capacity.
bool GetDriveCurrentDirectory(char letter, char* buffer, size_t capacity);

/// The path form of a real directory under table ("c:\\dir\\sub\\": the drive whose mount point
/// holds it most closely, letters A-Z lower-cased, ending in a backslash); false when the
/// directory does not exist or lies on no drive.
bool DrivePathOfRealDirectory(const DriveTable& table, const std::string& realDirectory,
                              std::string* drivePath);
