// The all-core read loop: the bound for a parallel check. Any number of readers, each taking the
// next file of the list, reading it with read calls into a 128 KiB buffer and doing nothing
// else.
//
//   korvelin-read-loop [-j N] DIR          list DIR (in the program's order) while reading it
//   korvelin-read-loop [-j N] --list FILE  read the files named in FILE, one path a line
//
// N defaults to the processors this process may use. Prints the totals to standard error.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/walk_order.h"
#include "platform/system/ProcessorCount.h"

namespace {

constexpr size_t kLoopReadSize = 128 * 1024;

// The paths to read, filled by the listing while the readers take them.
class PathFeed {
 public:
  void Add(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.push_back(std::move(path));
    ready_.notify_one();
  }
  void Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    ready_.notify_all();
  }
  // The next path, or false when the listing has ended and every path is taken.
  bool Next(std::string* path) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return next_ < paths_.size() || finished_; });
    if (next_ == paths_.size()) return false;
    *path = paths_[next_++];
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> paths_;
  size_t next_ = 0;
  bool finished_ = false;
};

int64_t ReadAll(const std::string& path, unsigned char* buffer) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int64_t total = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer, kLoopReadSize);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += got;
  }
  close(fd);
  return total;
}

}  // namespace

int main(int argc, char* argv[]) {
  unsigned readers = UsableProcessorCount();
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "-j") == 0) {
    readers = static_cast<unsigned>(std::atoi(argv[arg + 1]));
    arg += 2;
  }
  const bool fromList = arg + 1 < argc && std::strcmp(argv[arg], "--list") == 0;
  if (readers == 0 || (fromList ? arg + 2 != argc : arg + 1 != argc)) {
    std::fprintf(stderr, "usage: korvelin-read-loop [-j N] DIR | [-j N] --list FILE\n");
    return 2;
  }

  PathFeed feed;
  std::atomic<uint64_t> files{0};
  std::atomic<uint64_t> bytes{0};
  std::atomic<uint64_t> unreadable{0};
  std::vector<std::thread> threads;
  for (unsigned k = 0; k < readers; ++k) {
    threads.emplace_back([&] {
      std::vector<unsigned char> buffer(kLoopReadSize);
      std::string path;
      while (feed.Next(&path)) {
        const int64_t got = ReadAll(path, buffer.data());
        ++files;
        if (got < 0) {
          ++unreadable;
        } else {
          bytes += static_cast<uint64_t>(got);
        }
      }
    });
  }

  bool ok = true;
  if (fromList) {
    std::ifstream list(argv[arg + 1]);
    ok = static_cast<bool>(list);
    std::string path;
    while (std::getline(list, path)) {
      if (!path.empty()) feed.Add(path);
    }
  } else {
    WalkTotals totals;
    ok = WalkTree(argv[arg], false, [&feed](const std::string& path, uint64_t) { feed.Add(path); }, &totals);
  }
  feed.Finish();
  for (std::thread& thread : threads) thread.join();

  std::fprintf(stderr, "readers %u files %llu bytes %llu unreadable %llu\n", readers,
               static_cast<unsigned long long>(files.load()), static_cast<unsigned long long>(bytes.load()),
               static_cast<unsigned long long>(unreadable.load()));
  return ok && unreadable == 0 ? 0 : 1;
}
