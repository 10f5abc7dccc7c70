/*
 * Lays out real directories, links and a FIFO in one pass, parents before their children and files
 * before the links to them.
 */
#include "tests/support/ExpansionTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

void MakeDirectoryWithFile(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  std::ofstream(directory / "f.txt") << "f";
}

}  // namespace

void MakeExpansionTree(const std::filesystem::path& base) {
  namespace fs = std::filesystem;
  MakeDirectoryWithFile(base);
  for (const char* name : {"Sub", "SUB", "Mixed", "Mixed/deep", "Twin", "Other", "Pipe", ".hid", "vis",
                           "vis/.inner", "target", "plain", "new\nline", "back\\slash"}) {
    MakeDirectoryWithFile(base / name);
  }
  std::ofstream(base / "mixed") << "m";
  // The target is relative to the link's own directory, so this leads to base/f.txt.
  fs::create_symlink("f.txt", base / "twin");
  std::ofstream(base / "foreign.txt") << "x";
  // The link is root's (the test's), the file another user's: the link leads to no file of its own.
  if (geteuid() == 0) (void)lchown((base / "foreign.txt").c_str(), 65534, 65534);
  fs::create_symlink("foreign.txt", base / "other");
  mkfifo((base / "pipe").c_str(), 0600);
  fs::create_directory_symlink("target", base / "linkdir");
  fs::create_symlink("f.txt", base / "linkfile");
  MakeDirectoryWithFile(base / std::string(255, 'l'));
  // Both names are within the 255 characters of a component; it is their sum, 240 + 1 + 20 = 261,
  // that is long.
  MakeDirectoryWithFile(base / std::string(240, 'n') / std::string(20, 'x'));
}
