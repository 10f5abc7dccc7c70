#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One mounted file system as the drive table sees it.
struct MountEntry {
  std::string mountPoint;      ///< Real directory, such as "/" or "/mnt/data".
  std::string fileSystemType;  ///< Such as "ext4", "tmpfs", "nfs4".
  std::string volumeLabel;     ///< The label, when labelReadable.
  bool labelReadable = false;  ///< Whether volumeLabel holds the file system's label.
  uint64_t device = 0;         ///< Device number of the file system (0 when not known).
};

/// A line of a mountinfo file: the mount, and what is needed to find its label.
struct MountInfoLine {
  MountEntry entry;
  unsigned deviceMajor = 0;
  unsigned deviceMinor = 0;
  std::string source;  ///< The mount's source ("/dev/sda1", "tmpfs", ...), escapes decoded.
};

/// Parses the text of a mountinfo file into its lines, in file order; malformed lines are left out.
std::vector<MountInfoLine> ParseMountInfoLines(const std::string& text);

/// Parses the text of a mountinfo file into mounts, in file order, with labels not readable.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

/// The text of the process's own mountinfo file; empty when it cannot be read.
std::string ReadOwnMountInfo();

/// path without repeated and trailing slashes, so that mount points and working directories compare.
std::string NormalizeRealPath(const std::string& path);
