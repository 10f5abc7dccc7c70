/*
 * Builds a random tree on disk and then alters it, keeping a list of its files and directories in
 * step with the disk. MakeOriginal must come first, since MakeChanges works on the lists it fills.
 * All sizes, times, bytes and choices are drawn from one generator, so an added, dropped or
 * reordered draw changes everything made after it.
 */
#include "tests/reliability/GeneratedTree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace {

// Times in 2010-2020, in even seconds, as the packed time keeps them.
constexpr int64_t kEarliest = 1262304000;
constexpr uint32_t kSpan = 315360000;

void SetModified(const std::filesystem::path& path, int64_t modified) {
  const timespec times[2] = {{static_cast<time_t>(modified), 0}, {static_cast<time_t>(modified), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

GeneratedTree::GeneratedTree(std::filesystem::path root, uint32_t seed, int directories, bool largeFiles)
    : root_(std::move(root)), random_(seed), directories_(directories), largeFiles_(largeFiles) {}

std::string GeneratedTree::Content(size_t size) {
  // Takes one draw for each byte, so a file's size also shifts all later draws.
  std::string content(size, '\0');
  for (char& c : content) c = static_cast<char>(random_() & 0xFF);
  return content;
}

void GeneratedTree::Write(const File& file, const std::string& content) {
  const std::filesystem::path path = root_ / file.relative;
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement; the time must be set after
  // that, or the late write would replace it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  SetModified(path, file.modified);
}

void GeneratedTree::AddFile(const std::string& directory, bool large) {
  // Names in mixed case: the program stores them lower-cased.
  const int number = nextName_++;
  const std::string name = (number % 3 == 0 ? "Mixed" : "file") + std::to_string(number) + (number % 2 ? ".TXT" : ".dat");
  // Small files have 0 to 19999 bytes, so empty ones occur; large ones have 1000000 to 3999999.
  // Braces evaluate from left to right, which fixes the order of the two draws.
  File file{directory.empty() ? name : directory + "/" + name, large ? 1000000 + Next(3000000) : Next(20000),
            kEarliest + 2 * static_cast<int64_t>(Next(kSpan / 2))};
  Write(file, Content(file.size));
  files_.push_back(file);
}

void GeneratedTree::MakeOriginal() {
  directoryNames_ = {""};
  for (int k = 1; k < directories_; ++k) {
    // Each directory lies below one made before it: a tree several levels deep.
    const std::string& parent = directoryNames_[Next(static_cast<uint32_t>(directoryNames_.size()))];
    const std::string name = "d" + std::to_string(k);
    // The name is complete before the vector may move its elements; parent must not be used after
    // this.
    directoryNames_.push_back(parent.empty() ? name : parent + "/" + name);
    std::filesystem::create_directories(root_ / directoryNames_.back());
  }
  for (const std::string& directory : directoryNames_) {
    const uint32_t count = 3 + Next(10);
    // Without largeFiles_ the draw is skipped, so the same seed gives a different tree.
    for (uint32_t k = 0; k < count; ++k) AddFile(directory, largeFiles_ && Next(20) == 0);
  }
}

void GeneratedTree::MakeChanges() {
  // A directory with all its files gone, and one removed with everything below it.
  const std::string emptied = directoryNames_[1];
  const std::string removed = directoryNames_.back();
  std::erase_if(files_, [&](const File& file) {
    // Only files directly inside: "d1/file4.dat" goes, "d1/d3/file9.dat" stays.
    const bool inEmptied = file.relative.rfind(emptied + "/", 0) == 0 && file.relative.find('/', emptied.size() + 1) == std::string::npos;
    if (inEmptied) std::filesystem::remove(root_ / file.relative);
    return inEmptied;
  });
  std::filesystem::remove_all(root_ / removed);
  std::erase_if(files_, [&](const File& file) { return file.relative.rfind(removed + "/", 0) == 0; });
  std::erase_if(directoryNames_, [&](const std::string& d) { return d == removed || d.rfind(removed + "/", 0) == 0; });

  for (size_t k = 0; k < files_.size(); ++k) {
    File& file = files_[k];
    // Each case has a chance of 1 in 20, so about three quarters of the files stay as they are.
    switch (Next(20)) {
      case 0:  // new content and time: Changed
        file.size = Next(20000);
        file.modified += 2 * (1 + Next(1000));
        Write(file, Content(file.size));
        break;
      case 1:  // only the time: Changed
        file.modified += 2 * (1 + Next(1000));
        SetModified(root_ / file.relative, file.modified);
        break;
      case 2:  // same time and size, other bytes: Bad
        if (file.size > 0) Write(file, Content(file.size));
        break;
      case 3:  // only the size, same time: Changed with "L!:"
        file.size += 1 + Next(100);
        Write(file, Content(file.size));
        break;
      case 4:  // gone: Deleted
        std::filesystem::remove(root_ / file.relative);
        // An empty name marks the entry, which is erased after the loop so that the indexes stay
        // valid.
        file.relative.clear();
        break;
      default:
        break;
    }
  }
  std::erase_if(files_, [](const File& file) { return file.relative.empty(); });
  // Ten directories give 10 / 4 + 1 = 3 new files.
  for (int k = 0; k < directories_ / 4 + 1; ++k) {
    AddFile(directoryNames_[Next(static_cast<uint32_t>(directoryNames_.size()))], false);
  }
  // A new directory below an old one.
  const std::string added = directoryNames_[Next(static_cast<uint32_t>(directoryNames_.size()))];
  directoryNames_.push_back(added.empty() ? "new" : added + "/new");
  for (int k = 0; k < 4; ++k) AddFile(directoryNames_.back(), false);
}

std::vector<std::string> GeneratedTree::Directories() const {
  std::vector<std::string> names = directoryNames_;
  // Sorts a copy, because MakeChanges picks directories by their position in the member.
  std::sort(names.begin(), names.end());
  return names;
}
