#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

/// A tree of directories and files made from a fixed seed, so that every failure reproduces:
/// first an original version, then a changed one holding every kind of finding a check reports
/// (new, deleted, changed in time, changed in size only, bad content, new and vanished
/// directories, a directory left without files).
class GeneratedTree {
 public:
  /// largeFiles adds some files of a few megabytes, so that a run spends time in checksums too.
  GeneratedTree(std::filesystem::path root, uint32_t seed, int directories, bool largeFiles);

  /// Writes the original version.
  void MakeOriginal();
  /// Changes the original version into the changed one.
  void MakeChanges();

  /// The number of plain files in the tree now.
  size_t FileCount() const { return files_.size(); }
  /// The directories below the root now (relative, "/"-separated, lower case), the root as "".
  std::vector<std::string> Directories() const;

 private:
  struct File {
    std::string relative;
    size_t size;
    int64_t modified;
  };

  uint32_t Next(uint32_t bound) { return static_cast<uint32_t>(random_() % bound); }
  std::string Content(size_t size);
  void Write(const File& file, const std::string& content);
  void AddFile(const std::string& directory, bool large);

  std::filesystem::path root_;
  std::mt19937 random_;
  int directories_;
  bool largeFiles_;
  int nextName_ = 0;
  std::vector<std::string> directoryNames_;
  std::vector<File> files_;
};
