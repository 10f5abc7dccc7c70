// Reads the same set of large, cached files three ways in one run: a bare 32768-byte read loop;
// a reference loop that reads the same way and runs only ISA-L's CRC and a psadbw byte sum; and
// ComputeChecksum with the CRC on. Prints how ComputeChecksum compares with both.
//
//   checksum_throughput [--files=8] [--file_mib=256] [benchmark flags]

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <isa-l/crc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/checksum_support.h"
#include "engine/ComputeChecksum.h"
#include "platform/files/WholeFileReader.h"
#include "platform/system/HardwareCrc32.h"

namespace {

constexpr size_t kBlock = 32768;

// The two path lists run in parallel: index k names the same file, once for the POSIX calls and
// once in drive form for the engine. totalBytes is what one pass over the set reads.
struct FileSet {
  std::vector<std::string> realPaths;
  std::vector<std::string> drivePaths;
  uint64_t totalBytes = 0;
};

// Creates count files of the given size directly in the benchmark directory. That directory is the
// root of drive c:, so "c:\large0.bin" and the real path reach the same file. Any failure ends the
// process.
void MakeFiles(const BenchDirectory& directory, int count, size_t mebibytes, FileSet* set) {
  std::vector<uint64_t> chunk((size_t{1} << 20) / sizeof(uint64_t));
  // A xorshift generator needs a nonzero start, since zero would stay zero forever. The fixed seed
  // repeats the same data in each run, and the state carries on from file to file, so the contents
  // differ between files.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int k = 0; k < count; ++k) {
    const std::string name = "large" + std::to_string(k) + ".bin";
    const std::string real = directory.Real() + "/" + name;
    const int fd = open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror(real.c_str());
      std::exit(1);
    }
    for (size_t m = 0; m < mebibytes; ++m) {
      for (uint64_t& word : chunk) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        word = state;
      }
      // A short write counts as a failure too, because totalBytes assumes full files.
      if (write(fd, chunk.data(), chunk.size() * sizeof(uint64_t)) != static_cast<ssize_t>(chunk.size() * 8)) {
        std::perror("write");
        std::exit(1);
      }
    }
    close(fd);
    set->realPaths.push_back(real);
    set->drivePaths.push_back("c:\\" + name);
    // A shift by 20 turns mebibytes into bytes: 256 becomes 268435456, and eight such files make
    // 2147483648.
    set->totalBytes += mebibytes << 20;
  }
}

// Measures opening and reading alone: the bytes land in the buffer and are not looked at. The byte
// count is returned to give KeepValue a result that depends on the reads.
uint64_t BareRead(const FileSet& set, unsigned char* buffer) {
  uint64_t bytes = 0;
  for (const std::string& path : set.realPaths) {
    const int fd = open(path.c_str(), O_RDONLY);
    ssize_t got;
    while ((got = read(fd, buffer, kBlock)) > 0) bytes += static_cast<uint64_t>(got);
    close(fd);
  }
  return bytes;
}

uint64_t ReferenceLoop(const FileSet& set, unsigned char* buffer) {
  uint64_t result = 0;
  for (const std::string& path : set.realPaths) {
    const int fd = open(path.c_str(), O_RDONLY);
    uint32_t crc = 0;
    uint32_t sum = 0;
    ssize_t got;
    while ((got = read(fd, buffer, kBlock)) > 0) {
      // ISA-L complements the CRC on entry and exit, so the value from one block can be passed
      // straight into the next, starting from 0.
      crc = crc32_gzip_refl(crc, buffer, static_cast<uint64_t>(got));
      sum = ReferenceByteSum(sum, buffer, static_cast<size_t>(got));
    }
    close(fd);
    // Both values are 32 bits wide, so their sum wraps before it is added to the 64-bit result. It
    // serves to keep the work alive, not as a checksum to compare.
    result += crc + sum;
  }
  return result;
}

// Opening the file is part of the timed work, as in the two loops above. A file that does not open
// adds the fields of a default ChecksumResult instead of stopping the benchmark.
uint64_t Engine(const FileSet& set, unsigned char* buffer) {
  uint64_t result = 0;
  for (const std::string& path : set.drivePaths) {
    WholeFileReader file;
    const ChecksumResult checksum = file.Open(path.c_str()) ? ComputeChecksumOfOpenFile(file, true, buffer, nullptr)
                                                            : ChecksumResult();
    result += checksum.crc + checksum.checksum;
  }
  return result;
}


}  // namespace

int main(int argc, char** argv) {
  // Both flags are taken out before Initialize parses what is left of the arguments.
  const long files = FlagValue(&argc, argv, "--files", 8);
  const long mebibytes = FlagValue(&argc, argv, "--file_mib", 256);
  benchmark::Initialize(&argc, argv);
  PinToOneProcessor();

  // The directory comes first because it installs drive c:. Being declared first, it is also
  // destroyed last, after the run has released its dialog and buffers.
  BenchDirectory directory("checksum");
  BenchRun run;
  FileSet set;
  MakeFiles(directory, static_cast<int>(files), static_cast<size_t>(mebibytes), &set);
  unsigned char* bareBuffer = new unsigned char[kBlock];
  BareRead(set, bareBuffer);  // into the cache
  std::printf("%ld files of %ld MiB, CRC by %s\n", files, mebibytes, HasHardwareCrc32() ? "ISA-L" : "the table");

  const struct {
    const char* name;
    uint64_t (*work)(const FileSet&, unsigned char*);
    unsigned char* buffer;
  } ways[] = {
      {"BareRead", BareRead, bareBuffer},
      {"ReferenceLoop", ReferenceLoop, bareBuffer},
      {"ComputeChecksum", Engine, run.ReadBuffer()},
  };
  // Three rounds, each way once per round, so that a slow phase of the machine hits all three.
  for (int round = 0; round < 3; ++round) {
    for (const auto& way : ways) {
      // Registration only stores the lambda; it runs later, inside RunSpecifiedBenchmarks. The
      // captured references stay valid because set and the elements of ways live until main
      // returns.
      benchmark::RegisterBenchmark(way.name, [&set, &way](benchmark::State& state) {
        for (auto _ : state) KeepValue(way.work(set, way.buffer));
        // One iteration covers the whole set, so 5 iterations over 2147483648 bytes count as
        // 10737418240.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.totalBytes));
      })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    }
  }
  BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // A name that did not run, for example because of a benchmark filter, is inserted here with 0,
  // and the test below then skips the summary.
  const double bare = reporter.best["BareRead"];
  const double reference = reporter.best["ReferenceLoop"];
  const double engine = reporter.best["ComputeChecksum"];
  if (bare > 0 && reference > 0 && engine > 0) {
    const double gigabytes = static_cast<double>(set.totalBytes) / 1e9;
    std::printf("\nbest of three rounds: bare read %.2f GB/s, reference loop %.2f GB/s, ComputeChecksum %.2f GB/s\n",
                gigabytes / bare, gigabytes / reference, gigabytes / engine);
    // The values are times, so the ratio of speeds is the inverse: 0.95 s for the reference and
    // 1.00 s for ComputeChecksum print 0.950.
    std::printf("ComputeChecksum / reference loop: %.3f (target at least 0.95)\n", reference / engine);
    std::printf("ComputeChecksum / bare read loop: %.3f (target at least 0.45)\n", bare / engine);
  }
  delete[] bareBuffer;
  return 0;
}
