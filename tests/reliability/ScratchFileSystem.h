#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

/// A small tmpfs mounted by the test in a mount namespace of the test process's own, so that
/// the program's drive table sees it while other processes, tests running at the same time
/// among them, never do. Needs root (CAP_SYS_ADMIN); Mount says why when it cannot be had.
class ScratchFileSystem {
 public:
  ScratchFileSystem() = default;
  ~ScratchFileSystem();
  ScratchFileSystem(const ScratchFileSystem&) = delete;
  ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

  /// Mounts a tmpfs of the given size and number of inodes on directory (which must exist);
  /// false with the reason in *why when the machine does not allow it.
  bool Mount(const std::filesystem::path& directory, uint64_t bytes, uint64_t inodes, std::string* why);

  /// Free bytes now.
  uint64_t FreeBytes() const;
  /// Free inodes now.
  uint64_t FreeInodes() const;

  /// Takes space with a filler file so that exactly bytes stay free (page-rounded by tmpfs).
  bool LeaveFreeBytes(uint64_t bytes);
  /// Takes inodes with empty filler files so that exactly inodes stay free.
  bool LeaveFreeInodes(uint64_t inodes);
  /// Gives back what the fillers took.
  void RemoveFillers();

 private:
  std::filesystem::path directory_;
  bool mounted_ = false;
  int inodeFillers_ = 0;
};
