#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

/// Gives this test process a mount table of its own, so that the mounts it makes are seen by the
/// runs it starts and by nothing else. Answers why that is impossible, or "".
inline std::string PrivateMountTable() {
  if (geteuid() != 0) return "mounting needs root";
  if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("making / private: ") + std::strerror(errno);
  }
  return "";
}

/// Mounts a small new tmpfs on point (in the private mount table).
inline bool MountTmpfs(const std::filesystem::path& point) {
  return mount("korvelin-test", point.c_str(), "tmpfs", 0, "size=1m") == 0;
}
