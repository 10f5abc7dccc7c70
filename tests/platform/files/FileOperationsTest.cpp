/*
 * Checks deleting and renaming by drive path against real files in a temporary directory that
 * stands for c:. The tests lay out entries under their real names, call the operation with a path
 * in another case, and then look at the disk through Real and ReadBytes, so that what is left
 * there counts as well as the return value.
 */
#include "platform/files/FileOperations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/FileShortcuts.h"

namespace {

class FileOperationsTest : public TemporaryDriveTest {};

TEST_F(FileOperationsTest, DeletesFilesButNeverDirectories) {
  WriteBytes("Dir/KORVELIN.CHK", "x");
  EXPECT_TRUE(PathExists("c:\\dir\\korvelin.chk"));
  EXPECT_TRUE(DeleteFile("c:\\dir\\korvelin.chk"));
  EXPECT_FALSE(std::filesystem::exists(Real("Dir/KORVELIN.CHK")));
  EXPECT_FALSE(PathExists("c:\\dir\\korvelin.chk"));
  EXPECT_FALSE(DeleteFile("c:\\dir\\korvelin.chk"));
  EXPECT_FALSE(DeleteFile("c:\\dir"));
  EXPECT_FALSE(DeleteFile("c:\\dir\\"));
  EXPECT_TRUE(std::filesystem::is_directory(Real("Dir")));
  // Without a backslash after the colon the path is refused, although Dir exists below the drive's
  // root.
  EXPECT_FALSE(DeleteFile("c:dir"));
}

TEST_F(FileOperationsTest, DeletingALinkLeavesItsTarget) {
  WriteBytes("target.txt", "x");
  ASSERT_EQ(0, symlink(Real("target.txt").c_str(), Real("link.txt").c_str()));
  EXPECT_TRUE(DeleteFile("c:\\LINK.TXT"));
  EXPECT_FALSE(std::filesystem::is_symlink(Real("link.txt")));
  EXPECT_EQ("x", ReadBytes("target.txt"));
}

TEST_F(FileOperationsTest, RenameReplacesTheTarget) {
  WriteBytes("KORVELIN.TMP", "new");
  WriteBytes("korvelin.all", "old");
  EXPECT_TRUE(RenameFile("c:\\korvelin.tmp", "c:\\KORVELIN.ALL"));
  EXPECT_EQ("new", ReadBytes("korvelin.all"));
  EXPECT_FALSE(std::filesystem::exists(Real("KORVELIN.TMP")));
  // The target keeps the spelling it had on disk; the spelling in the call makes no second file.
  EXPECT_FALSE(std::filesystem::exists(Real("KORVELIN.ALL")));

  // The first rename took the source away, so this one has nothing to move.
  EXPECT_FALSE(RenameFile("c:\\korvelin.tmp", "c:\\other.all"));
  MakeDirectory("dir");
  EXPECT_FALSE(RenameFile("c:\\dir", "c:\\dir2"));
  EXPECT_FALSE(RenameFile("c:\\korvelin.all", "c:\\nodir\\x.all"));
  EXPECT_EQ("new", ReadBytes("korvelin.all"));
}

}  // namespace
