// Times ExpandPathList over a generated tree of directories against a bare recursive walk of
// the same tree, and prints the ratio of the two. Also times the path list used as the run's
// queue: entry 0 taken and deleted, subdirectories inserted behind it.
//
// Usage: expand_path_list [directories] [tree directory] [--mixed-case]
// The tree is built below the tree directory (default: a new one below $TMPDIR or /tmp) and
// removed afterwards. --mixed-case gives every directory a name with upper-case letters, which
// the lower-case paths of the list reach through the case-insensitive lookup.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/BrowserDialog.h"
#include "app/PathListDialog.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/FindFile.h"
#include "platform/files/PathMapping.h"
#include "resources/ControlIds.h"
#include "tests/support/MainDialogFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Builds a tree of about count directories: 10 at the top, each level ten times wider, the
// last level filling up to count. Every directory also holds one file.
long BuildTree(const std::string& root, long count, bool mixedCase) {
  long made = 0;
  std::vector<std::string> level{root};
  while (made < count) {
    std::vector<std::string> next;
    for (const std::string& parent : level) {
      for (int i = 0; i < 10 && made < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, mixedCase ? "Dir%02dX%ld" : "dir%02dx%ld", i, made);
        std::string path = parent + "/" + name;
        if (mkdir(path.c_str(), 0755) != 0) {
          std::perror(path.c_str());
          std::exit(1);
        }
        if (FILE* file = std::fopen((path + "/file.txt").c_str(), "w")) std::fclose(file);
        next.push_back(path);
        ++made;
      }
    }
    level.swap(next);
  }
  return made;
}

// The plain recursive walk: every entry read, directories entered, paths built as texts.
long BareWalk(const std::string& directory) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return 0;
  long found = 0;
  std::vector<std::string> subdirectories;
  while (dirent* entry = readdir(stream)) {
    if (entry->d_name[0] == '.') continue;
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      std::string path = directory + "/" + entry->d_name;
      isDirectory = lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }
    if (isDirectory) subdirectories.push_back(directory + "/" + entry->d_name);
  }
  closedir(stream);
  for (const std::string& subdirectory : subdirectories) found += 1 + BareWalk(subdirectory);
  return found;
}

// The same walk through the file layer: drive-form paths searched with the attribute mask of
// the directory list, without any list control. What the expansion costs beyond this is the
// cost of the lists.
long FileLayerWalk(const std::string& directory) {
  std::vector<std::string> subdirectories;
  FindFile search;
  FindData found{};
  if (search.First((directory + "*.*").c_str(), kAttributeDirectory | kAttributeSystem, &found)) {
    do {
      if ((found.attributes & (kAttributeDirectory | kAttributeHidden)) != kAttributeDirectory) continue;
      if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
      std::string name = found.name;
      for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      subdirectories.push_back(directory + name + "\\");
    } while (search.Next(&found));
  }
  search.Close();
  long count = 0;
  for (const std::string& subdirectory : subdirectories) count += 1 + FileLayerWalk(subdirectory);
  return count;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long count = 100000;
  std::string base;
  bool mixedCase = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mixed-case") == 0) {
      mixedCase = true;
    } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
      count = std::atol(argv[i]);
    } else {
      base = argv[i];
    }
  }
  if (base.empty()) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary ? temporary : "/tmp") + "/korvelin-expand-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    base = pattern;
  }
  std::string treeRoot = base + "/tree";
  mkdir(treeRoot.c_str(), 0755);
  Clock::time_point building = Clock::now();
  long made = BuildTree(treeRoot, count, mixedCase);
  std::printf("tree: %ld directories below %s (%s names), built in %.2f s\n", made,
              treeRoot.c_str(), mixedCase ? "mixed-case" : "lower-case", Seconds(building));

  InstallDriveTable(DriveTable::FromMounts({MountEntry{base, "ext4", "BENCH", true}}, base));
  MainDialogFixture main;
  main.Recursive = 0;
  std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "c:\\");

  // Warm the page cache so that both measure the same, cached, tree.
  if (BareWalk(treeRoot) != made) {
    std::fprintf(stderr, "bare walk found a different number of directories\n");
    return 1;
  }
  std::vector<double> walkTimes;
  std::vector<double> expandTimes;
  std::vector<double> layerTimes;
  for (int round = 0; round < 3; ++round) {
    Clock::time_point start = Clock::now();
    long walked = BareWalk(treeRoot);
    walkTimes.push_back(Seconds(start));

    ClearPathMappingCache();
    start = Clock::now();
    long layerWalked = FileLayerWalk("c:\\tree\\");
    layerTimes.push_back(Seconds(start));
    if (layerWalked != walked) {
      std::fprintf(stderr, "file-layer walk found %ld directories, the walk %ld\n", layerWalked,
                   walked);
      return 1;
    }

    main.window->ResetContent(kIdPathList);
    InsertPath(main, "c:\\tree\\");
    ClearPathMappingCache();
    start = Clock::now();
    ExpandPathList(main);
    expandTimes.push_back(Seconds(start));
    long listed = main.window->GetCount(kIdPathList) - 1;
    if (listed != walked || !main.MessageBoxes().empty()) {
      std::fprintf(stderr, "expansion listed %ld directories, the walk %ld\n", listed, walked);
      return 1;
    }
  }
  double walk = Median(walkTimes);
  double expand = Median(expandTimes);
  std::printf("bare recursive walk: %.3f s (median of 3)\n", walk);
  double layer = Median(layerTimes);
  std::printf("file-layer walk:     %.3f s (median of 3), ratio to the bare walk %.2f\n", layer,
              layer / walk);
  std::printf("ExpandPathList:      %.3f s (median of 3), %d entries\n", expand,
              main.window->GetCount(kIdPathList));
  std::printf("ratio ExpandPathList / bare walk: %.2f (target at most 3)\n", expand / walk);

  // Switching Recursive on again: one pass that removes every covered entry.
  int entries = main.window->GetCount(kIdPathList);
  main.Recursive = 1;
  Clock::time_point start = Clock::now();
  RemoveRedundantPaths(main);
  double reduce = Seconds(start);
  std::printf("RemoveRedundantPaths: %d entries to %d in %.3f s\n", entries,
              main.window->GetCount(kIdPathList), reduce);
  main.Recursive = 0;
  ExpandPathList(main);

  // The run's use of the list as a queue: take entry 0, insert its subdirectories behind it.
  entries = main.window->GetCount(kIdPathList);
  start = Clock::now();
  std::string taken;
  for (int i = 0; i < entries; ++i) {
    taken = main.window->GetText(kIdPathList, 0);
    main.window->DeleteString(kIdPathList, 0);
    main.window->AddString(kIdPathList, (taken + "q\\").c_str());
    main.window->DeleteString(kIdPathList, 0);
  }
  double queue = Seconds(start);
  std::printf("queue: %d takes of entry 0 with an insertion behind it: %.3f s (%.2f us each)\n",
              entries, queue, queue * 1e6 / entries);

  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}
