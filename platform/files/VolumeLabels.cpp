/*
 * Matches mounts to the symbolic links of a label directory and gives each matching mount the
 * decoded name of its link. The mountinfo text is parsed first, then the links are read in one
 * pass and compared with every mount still without a label, and at the end only the entry part of
 * each parsed line is handed on.
 */
#include "platform/files/VolumeLabels.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>

namespace {

// Decodes the \xHH escapes udev uses in /dev/disk/by-label names.
std::string UnescapeLabel(const std::string& name) {
  std::string result;
  for (size_t i = 0; i < name.size(); ++i) {
    // The bound on i + 3 keeps both digits inside the name. "My\x20Disk" gives "My Disk", while an
    // escape that is cut short stays as written.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      result += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
      continue;
    }
    result += name[i];
  }
  return result;
}

std::string RealPathOf(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

}  // namespace

void ReadVolumeLabels(std::vector<MountInfoLine>* mounts, const std::string& labelDirectory) {
  DIR* directory = opendir(labelDirectory.c_str());
  if (directory == nullptr) return;
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    std::string link = labelDirectory + "/" + entry->d_name;
    struct stat device {};
    // stat follows the link, so st_rdev is the number of the device it points at.
    if (stat(link.c_str(), &device) != 0 || !S_ISBLK(device.st_mode)) continue;
    std::string devicePath = RealPathOf(link);
    for (MountInfoLine& mount : *mounts) {
      // The first matching link wins when several lead to one device.
      if (mount.entry.labelReadable) continue;
      bool sameNumber = mount.deviceMajor == major(device.st_rdev) &&
                        mount.deviceMinor == minor(device.st_rdev);
      // Some file systems, such as btrfs, show a number in mountinfo that is not their block
      // device's, so the source path is compared too.
      bool sameSource = !devicePath.empty() && !mount.source.empty() && mount.source[0] == '/' &&
                        RealPathOf(mount.source) == devicePath;
      if (sameNumber || sameSource) {
        mount.entry.volumeLabel = UnescapeLabel(entry->d_name);
        mount.entry.labelReadable = true;
      }
    }
  }
  closedir(directory);
}

std::vector<MountEntry> ReadMountsWithLabels(const std::string& mountInfoText,
                                             const std::string& labelDirectory) {
  std::vector<MountInfoLine> systemMounts = ParseMountInfoLines(mountInfoText);
  ReadVolumeLabels(&systemMounts, labelDirectory);
  std::vector<MountEntry> mounts;
  for (MountInfoLine& mount : systemMounts) mounts.push_back(std::move(mount.entry));
  return mounts;
}
