// The bare walk: lists, stats and reads every file of a tree in the program's order, with
// nothing of the program's own work (no checksum, no records, no check files). The gap between
// this and the read limit is what listing and stat cost; the gap between this and a check is
// the program's own.
//
//   korvelin-bare-walk DIR            walk and read; totals to standard error
//   korvelin-bare-walk --print DIR    walk without reading; print each file's path, in order
//   korvelin-bare-walk --sum DIR      walk and read, and print each file's path, size, byte sum
//                                     and CRC-32 (hexadecimal), to check what a run stored

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/walk_order.h"

namespace {

enum class Mode { Read, Print, Sum };

struct CrcTable {
  uint32_t entries[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t value = i;
      for (int step = 0; step < 8; ++step) value = (value >> 1) ^ ((value & 1u) ? 0xEDB88320u : 0u);
      entries[i] = value;
    }
  }
};

// Like ReadWholeFile, keeping the byte sum and the CRC-32 the plain way, so that the figures a
// run stored can be checked against an independent computation; not timed.
int64_t SumWholeFile(const char* path, unsigned char* buffer, uint32_t* sum, uint32_t* crc) {
  static const CrcTable table;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  int64_t total = 0;
  uint32_t crcRegister = 0xFFFFFFFFu;
  size_t got;
  while ((got = std::fread(buffer, 1, kBenchReadSize, file)) > 0) {
    for (size_t k = 0; k < got; ++k) {
      *sum += buffer[k];
      crcRegister = (crcRegister >> 8) ^ table.entries[(crcRegister ^ buffer[k]) & 0xFFu];
    }
    total += static_cast<int64_t>(got);
  }
  std::fclose(file);
  *crc = ~crcRegister;
  return total;
}

}  // namespace

int main(int argc, char* argv[]) {
  Mode mode = Mode::Read;
  const char* root = nullptr;
  if (argc == 2 && argv[1][0] != '-') {
    root = argv[1];
  } else if (argc == 3 && std::strcmp(argv[1], "--print") == 0) {
    mode = Mode::Print;
    root = argv[2];
  } else if (argc == 3 && std::strcmp(argv[1], "--sum") == 0) {
    mode = Mode::Sum;
    root = argv[2];
  } else {
    std::fprintf(stderr, "usage: korvelin-bare-walk [--print | --sum] DIR\n");
    return 2;
  }

  alignas(64) static unsigned char buffer[kBenchReadSize];
  WalkTotals totals;
  uint64_t unreadable = 0;
  const bool ok = WalkTree(root, true, [&](const std::string& path, uint64_t size) {
    if (mode == Mode::Print) {
      std::fputs(path.c_str(), stdout);
      std::fputc('\n', stdout);
      totals.bytes += size;
      return;
    }
    uint32_t sum = 0;
    uint32_t crc = 0;
    const int64_t got = mode == Mode::Sum ? SumWholeFile(path.c_str(), buffer, &sum, &crc)
                                          : ReadWholeFile(path.c_str(), buffer);
    if (got < 0) {
      ++unreadable;
      return;
    }
    totals.bytes += static_cast<uint64_t>(got);
    if (mode == Mode::Sum) {
      std::printf("%s %" PRId64 " %" PRIu32 " %" PRIx32 "\n", path.c_str(), got, sum, crc);
    }
  }, &totals);
  std::fprintf(stderr, "directories %llu files %llu bytes %llu unreadable %llu\n",
               static_cast<unsigned long long>(totals.directories),
               static_cast<unsigned long long>(totals.files),
               static_cast<unsigned long long>(totals.bytes),
               static_cast<unsigned long long>(unreadable));
  return ok && unreadable == 0 ? 0 : 1;
}
