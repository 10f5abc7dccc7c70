#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/InstalledDrives.h"

/// A fixture whose drive c: is a fresh temporary directory holding real files.
class TemporaryDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvelin-files-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    InstallDriveTable(DriveTable::FromMounts({MountEntry{root_, "ext4", "TESTDISK", true}}, root_));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  /// The real path of relative below the drive root.
  std::string Real(const std::string& relative) const { return root_ + "/" + relative; }

  /// Creates the file relative (and its directories) holding bytes.
  void WriteBytes(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path path = Real(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  /// The bytes of the file relative; empty when it cannot be read.
  std::string ReadBytes(const std::string& relative) const {
    std::ifstream file(Real(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  /// Device and inode of the entry path (a real path; a link itself, not followed).
  static FileIdentity IdentityOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(0, lstat(path.c_str(), &status)) << path;
    return FileIdentity{status.st_dev, status.st_ino};
  }

  /// Creates the directory relative (and its parents).
  void MakeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(Real(relative));
  }

  std::string root_;
};
