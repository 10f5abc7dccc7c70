#pragma once

#include <filesystem>
#include <string>

/// A fresh directory below the system's temporary directory, removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  /// Writes a file below the directory (creating its parents) and returns its path.
  std::filesystem::path WriteFile(const std::string& relative, const std::string& content) const;
  /// Reads a whole file below the directory; empty when it is missing.
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};
