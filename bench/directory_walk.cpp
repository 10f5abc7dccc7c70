// Checks 100,000 small files the way a run does (ReadDirectory, SortFileTable and a checksum
// with CRC for every file) and compares it with a bare walk that lists, stats and reads the
// same files.
//
//   directory_walk [--files=100000] [--directories=20] [--max_size=4096] [benchmark flags]

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/checksum_support.h"
#include "platform/files/PathWalk.h"
#include "engine/ComputeChecksum.h"
#include "engine/DirectoryFiles.h"
#include "engine/Reporter.h"
#include "engine/FileTable.h"
#include "engine/ReadDirectory.h"
#include "engine/SortFileTable.h"

namespace {

// With the default maximum size of 4096 bytes, one read takes a whole file and a second one
// returns 0 to end the loop.
constexpr size_t kBlock = 32768;

// The same index in both lists names the same directory, in real and in drive form. The file count
// turns iterations into files per second.
struct Tree {
  std::vector<std::string> realDirectories;
  std::vector<std::string> driveDirectories;
  long files = 0;
};

// Builds a flat tree: the directories first, then the files spread over them. directories must be
// at least 1, because the file number is taken modulo it.
void MakeTree(const BenchDirectory& directory, long files, long directories, long maxSize, Tree* tree) {
  // The fixed seed gives the same contents and sizes in each run with the same flags, so results
  // can be compared between runs.
  std::mt19937 generator(5);
  // The extra byte keeps the buffer from being empty when the maximum size is 0.
  std::vector<char> content(static_cast<size_t>(maxSize) + 1);
  for (char& c : content) c = static_cast<char>(generator());
  for (long d = 0; d < directories; ++d) {
    const std::string name = "dir" + std::to_string(d);
    const std::string real = directory.Real() + "/" + name;
    mkdir(real.c_str(), 0755);
    tree->realDirectories.push_back(real);
    tree->driveDirectories.push_back("c:\\" + name + "\\");
  }
  for (long k = 0; k < files; ++k) {
    // Files are dealt out in turn: with 20 directories, file 25 goes to dir5, and 100000 files
    // make 5000 in each.
    const std::string path = tree->realDirectories[static_cast<size_t>(k % directories)] + "/File_" + std::to_string(k) + ".dat";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The modulus is one above the maximum so that both ends are possible: 4096 gives sizes 0 to
    // 4096. Each file holds the first size bytes of the shared content.
    const size_t size = generator() % static_cast<size_t>(maxSize + 1);
    if (fd < 0 || write(fd, content.data(), size) != static_cast<ssize_t>(size)) {
      std::perror(path.c_str());
      std::exit(1);
    }
    close(fd);
  }
  tree->files = files;
}

// Handles an entry completely before asking for the next, so listing, stat and reading alternate.
// Nothing is stored or sorted, and files are opened in the order readdir returns them.
uint64_t BareWalk(const Tree& tree, unsigned char* buffer) {
  uint64_t result = 0;
  for (const std::string& path : tree.realDirectories) {
    DIR* directory = opendir(path.c_str());
    const int directoryFd = dirfd(directory);
    while (dirent* entry = readdir(directory)) {
      // Drops "." and ".." along with other dot names; the generated files all start with "File_".
      if (entry->d_name[0] == '.') continue;
      struct stat status {};
      // Names are resolved relative to the open directory, which saves building full paths. A
      // symbolic link is not followed, so it fails the regular-file test.
      if (fstatat(directoryFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
      result += static_cast<uint64_t>(status.st_mtime);
      const int fd = openat(directoryFd, entry->d_name, O_RDONLY);
      ssize_t got;
      while ((got = read(fd, buffer, kBlock)) > 0) result += buffer[0];
      close(fd);
    }
    closedir(directory);
  }
  return result;
}

// The same work in the program's order: list and stat a whole directory, sort the names, then
// open and read every file.
uint64_t ListedWalk(const Tree& tree, unsigned char* buffer) {
  uint64_t result = 0;
  std::vector<std::string> names;
  for (const std::string& path : tree.realDirectories) {
    DIR* directory = opendir(path.c_str());
    const int directoryFd = dirfd(directory);
    // Clearing keeps the vector's capacity, so later directories of similar size need little new
    // allocation for it.
    names.clear();
    while (dirent* entry = readdir(directory)) {
      if (entry->d_name[0] == '.') continue;
      struct stat status {};
      if (fstatat(directoryFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
      result += static_cast<uint64_t>(status.st_mtime);
      names.emplace_back(entry->d_name);
    }
    // Sorts by byte value, so "File_10.dat" comes before "File_2.dat".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const int fd = openat(directoryFd, name.c_str(), O_RDONLY);
      ssize_t got;
      while ((got = read(fd, buffer, kBlock)) > 0) result += buffer[0];
      close(fd);
    }
    // directoryFd belongs to the stream and is closed with it, so the stream has to stay open
    // until the last openat of this directory.
    closedir(directory);
  }
  return result;
}

// The engine's reporter in a benchmark: the pump costs its call, nothing is shown.
class QuietReporter : public Reporter {
 public:
  void Report(ResultCategory, const char*, const char*) override {}
  void RunStarting() override {}
  void BytesRead(uint64_t) override {}
  void FileChecked() override {}
  void SetStatus(const char*) override {}
  void ShowMessage(const char*) override {}
  // Makes the compiler assume that memory may have changed, so it cannot carry values across the
  // call in registers unchecked.
  void Pump() override { benchmark::ClobberMemory(); }
  // A constant false here and below means no walk is told to stop early, so iterations cover the
  // same files.
  bool StopRequested() const override { return false; }
  bool StopBySignal() const override { return false; }
  bool ErrorsListAccepts() const override { return true; }
};

// Runs list, sort and checksum for one directory after another, using the run's single file table
// for all of them. The results of a directory are consumed before the next ReadDirectory call uses
// the table again.
uint64_t EngineWalk(const Tree& tree, BenchRun& run) {
  MainDialogState& state = run.State();
  FileTable& table = *state.process->fileTable;
  QuietReporter reporter;
  StoreNames names;
  names.checkFile = kCheckFileListedName;
  names.replacedFile = kCheckFileName;
  uint64_t result = 0;
  for (const std::string& path : tree.driveDirectories) {
    const DirectoryScan scan = ReadDirectory(reporter, table, path.c_str(), names);
    // Sorting comes before the loop because slots is walked by index: the files are then opened in
    // sorted order, as ListedWalk does.
    SortFileTable(table, scan.entryCount);
    // The files of a path are opened as the path comparison opens them.
    DirectoryFiles files(path.c_str(), OpenDriveDirectory(path), nullptr);
    for (unsigned k = 0; k < scan.entryCount; ++k) {
      // slots holds pointers, so this reference reaches the record itself and the results stored
      // below stay in the table.
      FileRecord& slot = *table.slots[k];
      const ChecksumResult checksum = files.Checksum(slot, 1, run.ReadBuffer(), &reporter);
      slot.checksum = checksum.checksum;
      slot.crc = checksum.crc;
      // Adding up the CRCs gives KeepValue one result that depends on every file.
      result += slot.crc;
    }
  }
  return result;
}


}  // namespace

int main(int argc, char** argv) {
  const long files = FlagValue(&argc, argv, "--files", 100000);
  const long directories = FlagValue(&argc, argv, "--directories", 20);
  const long maxSize = FlagValue(&argc, argv, "--max_size", 4096);
  benchmark::Initialize(&argc, argv);
  PinToOneProcessor();

  // Drive c: has to be installed before EngineWalk can reach the tree by its drive paths. The tree
  // is filled once and shared by all three walks.
  BenchDirectory directory("directories");
  BenchRun run;
  Tree tree;
  MakeTree(directory, files, directories, maxSize, &tree);
  unsigned char* bareBuffer = new unsigned char[kBlock];
  BareWalk(tree, bareBuffer);  // into the cache
  std::printf("%ld files in %ld directories, sizes 0 to %ld bytes\n", files, directories, maxSize);

  // Each name is registered three times, and BestTimes folds the repeats into one entry holding
  // the fastest. Interleaving the walks spreads a slow spell of the machine over all of them.
  for (int round = 0; round < 3; ++round) {
    // The lambdas hold references to locals of main and run only inside RunSpecifiedBenchmarks
    // below, while those locals still exist.
    benchmark::RegisterBenchmark("BareWalk", [&](benchmark::State& state) {
      for (auto _ : state) KeepValue(BareWalk(tree, bareBuffer));
      // One iteration visits the whole tree, so 3 iterations over 100000 files report 300000
      // items.
      state.SetItemsProcessed(state.iterations() * tree.files);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    benchmark::RegisterBenchmark("ListedWalk", [&](benchmark::State& state) {
      for (auto _ : state) KeepValue(ListedWalk(tree, bareBuffer));
      state.SetItemsProcessed(state.iterations() * tree.files);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    benchmark::RegisterBenchmark("ReadDirectorySortChecksum", [&](benchmark::State& state) {
      for (auto _ : state) KeepValue(EngineWalk(tree, run));
      state.SetItemsProcessed(state.iterations() * tree.files);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
  }
  BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // These keys must match the registered names exactly. A walk that was filtered out reads as 0,
  // and the summary is skipped rather than dividing by it.
  const double bare = reporter.best["BareWalk"];
  const double listed = reporter.best["ListedWalk"];
  const double engine = reporter.best["ReadDirectorySortChecksum"];
  if (bare > 0 && listed > 0 && engine > 0) {
    const double files = static_cast<double>(tree.files);
    std::printf("\nbest of three rounds: bare walk %.0f files/s, listed walk %.0f files/s, engine %.0f files/s\n",
                files / bare, files / listed, files / engine);
    // Dividing the times this way round gives the engine's relative speed: 0.40 s listed and 0.50
    // s for the engine print 0.800, just on the target. A value above 1 means the engine was
    // faster.
    std::printf("engine / bare walk that lists, stats and reads each directory in the program's order: %.3f "
                "(target at least 0.8)\n", listed / engine);
    std::printf("engine / bare walk that reads each file as it is listed: %.3f\n", bare / engine);
  }
  delete[] bareBuffer;
  return 0;
}
