// The read limit: reads every file of a tree with 32768-byte read calls and does nothing else,
// so that a whole check can be compared with the cost of reading its files once.
//
//   korvelin-read-limit DIR          walk DIR (listing only, no stat) in the program's order
//   korvelin-read-limit --list FILE  read the files named in FILE, one path a line, in order
//
// With --list (FILE written by korvelin-bare-walk --print) even the listing is left out; that is
// the lower bound the benchmark table compares against. Prints the totals to standard error.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/walk_order.h"

int main(int argc, char* argv[]) {
  alignas(64) static unsigned char buffer[kBenchReadSize];
  WalkTotals totals;
  uint64_t unreadable = 0;
  const auto readOne = [&](const std::string& path, uint64_t) {
    const int64_t got = ReadWholeFile(path.c_str(), buffer);
    if (got < 0) {
      ++unreadable;
      return;
    }
    totals.bytes += static_cast<uint64_t>(got);
  };

  bool ok = true;
  if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
    std::ifstream list(argv[2]);
    if (!list) {
      std::fprintf(stderr, "korvelin-read-limit: cannot open %s\n", argv[2]);
      return 1;
    }
    std::string path;
    while (std::getline(list, path)) {
      if (path.empty()) continue;
      ++totals.files;
      readOne(path, 0);
    }
  } else if (argc == 2 && argv[1][0] != '-') {
    ok = WalkTree(argv[1], false, readOne, &totals);
  } else {
    std::fprintf(stderr, "usage: korvelin-read-limit DIR | --list FILE\n");
    return 2;
  }
  std::fprintf(stderr, "files %llu bytes %llu unreadable %llu\n",
               static_cast<unsigned long long>(totals.files),
               static_cast<unsigned long long>(totals.bytes),
               static_cast<unsigned long long>(unreadable));
  return ok && unreadable == 0 ? 0 : 1;
}
