// Measures the program's one-pass CRC-32 and byte sum (platform/system/CrcAndSum) against
// ISA-L's CRC followed by the SSE2 byte sum over the same block: first checks it against the plain
// table loop and against ISA-L on many lengths, offsets and start registers, then times the
// kernels on a cached 32768-byte block, then whole read loops over the files given.
//
//   korvelin-crc-sum-fused [--rounds N] [FILE...]
//
// Exits non-zero when a result differs.

#include <fcntl.h>
#include <unistd.h>

#include <isa-l/crc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/CrcAndSum.h"
#include "platform/system/ByteSum.h"

namespace {

constexpr size_t kBlock = 32768;

// Complements on both sides to cancel ISA-L's own, so it works on the bare register as the table
// loop keeps it. A register of 0xFFFFFFFF reaches ISA-L as a CRC of 0.
uint32_t IsalRegister(uint32_t crcRegister, const unsigned char* data, size_t length) {
  return ~crc32_gzip_refl(~crcRegister, data, length);
}

// Advances the caller's state and returns it. A state of zero would stay zero, so callers start
// from another value; a fixed start gives the same data on every run.
uint64_t NextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Computes the constants again and compares them with literals, which tests the derivation apart
// from any data. Every mismatch is printed before the function returns.
bool CheckConstants() {
  struct Known {
    unsigned bits;
    uint64_t value;
  };
  // The published fold constants of the reflected CRC-32 for 512- and 128-bit distances.
  const Known known[] = {{512 + 32, 0x154442bd4ull}, {512 - 32, 0x1c6e41596ull},
                         {128 + 32, 0x1751997d0ull}, {128 - 32, 0x0ccaa009eull},
                         {64, 0x163cd6124ull}};
  bool ok = true;
  for (const Known& entry : known) {
    const uint64_t computed = CrcFoldConstant(entry.bits);
    if (computed != entry.value) {
      std::fprintf(stderr, "fold constant x^%u: computed %llx, published %llx\n", entry.bits,
                   static_cast<unsigned long long>(computed),
                   static_cast<unsigned long long>(entry.value));
      ok = false;
    }
  }
  return ok;
}

bool CheckResults() {
  bool ok = true;
  uint32_t sum = 0;
  const unsigned char digits[] = "123456789";
  // The length 9 leaves out the terminating zero. The digits have the codes 49 to 57, which add up
  // to 9 * 53 = 477, and the CRC is the standard check value once the register is complemented.
  uint32_t reg = UpdateCrcAndSum(0xFFFFFFFFu, &sum, digits, 9);
  if (~reg != 0xCBF43926u || sum != 477) {
    std::fprintf(stderr, "check value: crc %08x sum %u\n", ~reg, sum);
    ok = false;
  }
  // The spare 64 bytes let the longest length start at the largest offset: 32 + 32768 = 32800
  // stays below 32832.
  std::vector<unsigned char> buffer(kBlock + 64);
  uint64_t state = 0x1234567887654321ull;
  for (unsigned char& byte : buffer) byte = static_cast<unsigned char>(NextRandom(state));
  std::vector<size_t> lengths;
  // The dense range meets each tail length that a block-wise kernel can leave, and the longer ones
  // add full blocks and their neighbours. That is 1201 + 7 lengths at 5 offsets, 6040 cases.
  for (size_t n = 0; n <= 1200; ++n) lengths.push_back(n);
  for (size_t n : {2047u, 4096u, 4111u, 8191u, 16384u, 32767u, 32768u}) lengths.push_back(n);
  unsigned cases = 0;
  for (size_t length : lengths) {
    for (size_t offset : {0u, 1u, 7u, 13u, 32u}) {
      const unsigned char* data = buffer.data() + offset;
      // Random start values show that a kernel carries on from earlier state, and that the sum
      // wraps the same way in each.
      const uint32_t start = static_cast<uint32_t>(NextRandom(state));
      const uint32_t startSum = static_cast<uint32_t>(NextRandom(state));
      uint32_t plainSum = startSum;
      uint32_t fusedSum = startSum;
      const uint32_t plain = PlainCrcAndSum(start, &plainSum, data, length);
      const uint32_t fused = UpdateCrcAndSum(start, &fusedSum, data, length);
      const uint32_t isal = IsalRegister(start, data, length);
      ++cases;
      if (plain != fused || plain != isal || plainSum != fusedSum ||
          plainSum != ByteSum(startSum, data, length)) {
        // Only the first failure is printed in full. If the check value above already failed, a
        // mismatch here just leaves ok false.
        if (ok) {
          std::fprintf(stderr, "length %zu offset %zu: plain %08x/%u fused %08x/%u isal %08x\n",
                       length, offset, plain, plainSum, fused, fusedSum, isal);
        }
        ok = false;
      }
    }
  }
  // A long stream fed block by block, as a file is.
  uint32_t plainReg = 0xFFFFFFFFu, fusedReg = 0xFFFFFFFFu, plainSum = 0, fusedSum = 0;
  // The start shifts by 0 to 16 bytes from block to block to vary the alignment, and the last
  // block is short, as at the end of a file. The stream is 49 * 32768 + 1000 = 1606632 bytes long.
  for (int block = 0; block < 50; ++block) {
    const size_t length = block == 49 ? 1000 : kBlock;
    plainReg = PlainCrcAndSum(plainReg, &plainSum, buffer.data() + block % 17, length);
    fusedReg = UpdateCrcAndSum(fusedReg, &fusedSum, buffer.data() + block % 17, length);
  }
  if (plainReg != fusedReg || plainSum != fusedSum) {
    std::fprintf(stderr, "block stream: plain %08x/%u fused %08x/%u\n", plainReg, plainSum,
                 fusedReg, fusedSum);
    ok = false;
  }
  std::printf("self-test: %u cases and a 50-block stream, %s\n", cases, ok ? "all equal" : "DIFFERENT");
  return ok;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum class Kernel { ReadOnly, TwoPass, CrcOnly, SumOnly, Fused };
const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::ReadOnly: return "read only";
    case Kernel::TwoPass: return "ISA-L CRC, then SSE2 sum     ";
    case Kernel::CrcOnly: return "ISA-L CRC alone";
    case Kernel::SumOnly: return "SSE2 sum alone";
    case Kernel::Fused: return "one pass: VPCLMULQDQ fold + vpsadbw";
  }
  return "";
}

// Feeds one block to the chosen kernel and carries the register and the sum on through the
// pointers. ReadOnly touches neither. The returned mix gives the caller a value that depends on
// the work.
uint32_t RunKernel(Kernel kernel, uint32_t* reg, uint32_t* sum, const unsigned char* data, size_t n) {
  switch (kernel) {
    case Kernel::ReadOnly: break;
    case Kernel::TwoPass:
      *reg = IsalRegister(*reg, data, n);
      *sum = ByteSum(*sum, data, n);
      break;
    case Kernel::CrcOnly: *reg = IsalRegister(*reg, data, n); break;
    case Kernel::SumOnly: *sum = ByteSum(*sum, data, n); break;
    case Kernel::Fused: *reg = UpdateCrcAndSum(*reg, sum, data, n); break;
  }
  return *reg ^ *sum;
}

// Uses one block again and again so that memory and file access stay out of the figures. Each
// kernel gets five timed rounds, and after sorting times[2] is the median.
void TimeInCache() {
  alignas(64) static unsigned char block[kBlock];
  uint64_t state = 99;
  for (unsigned char& byte : block) byte = static_cast<unsigned char>(NextRandom(state));
  const int repeats = 60000;  // about 2 GB
  std::printf("\nkernels on one cached %zu-byte block, %d times (median of 5):\n", kBlock, repeats);
  for (Kernel kernel : {Kernel::CrcOnly, Kernel::SumOnly, Kernel::TwoPass, Kernel::Fused}) {
    std::vector<double> times;
    uint32_t sink = 0;
    for (int round = 0; round < 5; ++round) {
      uint32_t reg = 0xFFFFFFFFu, sum = 0;
      const auto start = std::chrono::steady_clock::now();
      for (int r = 0; r < repeats; ++r) sink ^= RunKernel(kernel, &reg, &sum, block, kBlock);
      times.push_back(Seconds(start));
    }
    std::sort(times.begin(), times.end());
    // The output depends on sink, so the compiler cannot drop the kernel calls; the most this
    // changes is a trailing space.
    std::printf("  %-40s %6.1f GB/s%s\n", KernelName(kernel),
                static_cast<double>(kBlock) * repeats / times[2] / 1e9, sink == 42 ? " " : "");
  }
}

// Reads each file to its end through one kernel, adding to *bytes and mixing the finished CRC and
// sum into *check. It returns false at the first file that does not open, with the totals counted
// so far.
bool ReadLoop(const std::vector<std::string>& files, Kernel kernel, unsigned char* buffer,
              uint64_t* bytes, uint32_t* check) {
  for (const std::string& path : files) {
    // O_NOATIME keeps the reads from updating access times, but Linux grants it only to the file's
    // owner or a privileged process; for others the open fails.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (fd < 0) return false;
    uint32_t reg = 0xFFFFFFFFu, sum = 0;
    for (;;) {
      const ssize_t got = read(fd, buffer, kBlock);
      if (got <= 0) break;
      *bytes += static_cast<uint64_t>(got);
      RunKernel(kernel, &reg, &sum, buffer, static_cast<size_t>(got));
      // A short read is taken as the end of the file, which saves the final call that returns 0. A
      // file of 70000 bytes takes three reads: 32768, 32768 and 4464.
      if (static_cast<size_t>(got) < kBlock) break;
    }
    close(fd);
    *check ^= ~reg ^ sum;
  }
  return true;
}

void TimeReadLoops(const std::vector<std::string>& files, int rounds) {
  alignas(64) static unsigned char buffer[kBlock];
  const Kernel kernels[] = {Kernel::ReadOnly, Kernel::TwoPass, Kernel::Fused};
  std::vector<double> times[3];
  uint64_t bytes = 0;
  for (int round = 0; round <= rounds; ++round) {  // round 0 warms the cache
    for (int k = 0; k < 3; ++k) {
      uint64_t counted = 0;
      uint32_t check = 0;
      const auto start = std::chrono::steady_clock::now();
      // The order rotates so that no kernel keeps the same place: round 1 runs 1, 2, 0 and round 2
      // runs 2, 0, 1. Times are filed by kernel, not by position.
      if (!ReadLoop(files, kernels[(k + round) % 3], buffer, &counted, &check)) {
        std::fprintf(stderr, "cannot read the files\n");
        return;
      }
      if (round > 0) times[(k + round) % 3].push_back(Seconds(start));
      bytes = counted;
    }
  }
  std::printf("\nread loops over %zu files, %.1f MB, 32768-byte reads (median of %d, alternating):\n",
              files.size(), static_cast<double>(bytes) / 1e6, rounds);
  double limit = 0;
  for (int k = 0; k < 3; ++k) {
    std::sort(times[k].begin(), times[k].end());
    // An even number of rounds takes the upper of the two middle times. The list has at least one
    // entry because main raises rounds to 1 or more.
    const double median = times[k][times[k].size() / 2];
    // ReadOnly must stay first in kernels, since its median is the limit for the rows after it:
    // 0.100 s against 0.125 s prints 0.800.
    if (k == 0) limit = median;
    std::printf("  %-40s %.3f s %6.2f GB/s  ratio to read only %.3f\n", KernelName(kernels[k]),
                median, static_cast<double>(bytes) / median / 1e9, limit / median);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  int rounds = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    // A final --rounds without a number falls through and counts as a file name.
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      files.push_back(argv[i]);
    }
  }
  std::printf("vector path: %s\n", CrcAndSumIsOnePass() ? "yes" : "no (plain loop)");
  // The constants come first, and a failure there skips the longer check. Nothing is timed until
  // both pass.
  const bool ok = CheckConstants() && CheckResults();
  if (!ok) return 1;
  TimeInCache();
  if (!files.empty()) TimeReadLoops(files, rounds);
  return 0;
}
