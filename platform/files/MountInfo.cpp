/*
 * Turns mountinfo text into mount records and tidies real paths for comparison.
 * ParseMountInfoLines splits each line on blanks, finds the "-" separator and takes fields by
 * their distance from the line's start or from that separator. ParseMountInfo keeps just the entry
 * of each parsed line, dropping the source and the separate device numbers.
 */
#include "platform/files/MountInfo.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Decodes the octal escapes (\040 and the like) of a mountinfo field.
std::string UnescapeMountField(const std::string& field) {
  std::string result;
  for (size_t i = 0; i < field.size(); ++i) {
    // The escape needs three characters after the backslash. A first digit of at most 3 keeps the
    // value within a byte (\377 is 255).
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char* digits = field.c_str() + i + 1;
      if (digits[0] >= '0' && digits[0] <= '3' && digits[1] >= '0' && digits[1] <= '7' &&
          digits[2] >= '0' && digits[2] <= '7') {
        // For example, \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        result += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    result += field[i];
  }
  return result;
}

}  // namespace

std::vector<MountInfoLine> ParseMountInfoLines(const std::string& text) {
  std::vector<MountInfoLine> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    std::string part;
    while (fields >> part) parts.push_back(part);
    // The number of optional fields before "-" varies, so type and source can only be found
    // relative to it.
    auto separator = std::find(parts.begin(), parts.end(), "-");
    // id, parent, major:minor, root, mount point, options come before the separator.
    if (separator == parts.end() || separator - parts.begin() < 6 || parts.end() - separator < 3) {
      continue;
    }
    MountInfoLine mount;
    // Decoded after the split, so that a mount point with an escaped space stays one field.
    mount.entry.mountPoint = UnescapeMountField(parts[4]);
    mount.entry.fileSystemType = UnescapeMountField(*(separator + 1));
    mount.source = UnescapeMountField(*(separator + 2));
    unsigned major = 0;
    unsigned minor = 0;
    // If this does not parse, the device numbers stay 0 and the mount is still kept.
    if (std::sscanf(parts[2].c_str(), "%u:%u", &major, &minor) == 2) {
      mount.deviceMajor = major;
      mount.deviceMinor = minor;
      mount.entry.device = makedev(major, minor);
    }
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> mounts;
  for (MountInfoLine& mount : ParseMountInfoLines(text)) mounts.push_back(std::move(mount.entry));
  return mounts;
}

std::string ReadOwnMountInfo() {
  std::ifstream file("/proc/self/mountinfo");
  std::stringstream text;
  // If the file did not open, nothing is inserted and the result is empty.
  text << file.rdbuf();
  return text.str();
}

std::string NormalizeRealPath(const std::string& path) {
  std::string result;
  for (char c : path) {
    // "//mnt//data/" leaves this loop as "/mnt/data/" and then loses its last slash; a lone "/"
    // stays.
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result += c;
  }
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}
