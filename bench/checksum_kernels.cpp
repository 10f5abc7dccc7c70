// The kernels of one 32768-byte block: the table CRC (the portable routine and test oracle),
// ISA-L's CRC, and the byte sum plain and with psadbw.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/system/ByteSum.h"
#include "platform/system/HardwareCrc32.h"
#include "tests/support/TableCrc.h"

namespace {

// The fixed seed gives the same bytes in each benchmark and each run, so their figures can be
// compared. The cast keeps the low eight bits of each draw.
std::vector<unsigned char> Block() {
  std::vector<unsigned char> block(32768);
  std::mt19937 generator(1);
  for (unsigned char& byte : block) byte = static_cast<unsigned char>(generator());
  return block;
}

// The accelerated CRC where the build has it, the table otherwise.
uint32_t UpdateCrc(uint32_t crcRegister, const unsigned char* data, size_t length) {
  // Asked on each call, so this test is part of the time measured.
  if (HasHardwareCrc32()) return UpdateHardwareCrc32(crcRegister, data, length);
  return UpdateCrcByTable(crcRegister, data, length);
}

// The block is built before the loop and stays out of the timing. DoNotOptimize keeps the compiler
// from dropping a call whose result is unused.
void BM_CrcByTable(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  for (auto _ : state) benchmark::DoNotOptimize(UpdateCrcByTable(0xFFFFFFFFu, block.data(), block.size()));
  // Lets the library report a rate: 1000 iterations count as 32,768,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

// Restarts from the same register value in each iteration, so all iterations do equal work.
void BM_CrcAccelerated(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  for (auto _ : state) benchmark::DoNotOptimize(UpdateCrc(0xFFFFFFFFu, block.data(), block.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
  // Names the routine that was timed, since the benchmark's name is the same for both.
  state.SetLabel(HasHardwareCrc32() ? "ISA-L" : "table");
}

void BM_ByteSumPlain(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  for (auto _ : state) benchmark::DoNotOptimize(ByteSumPlain(0, block.data(), block.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

// Same input and start value as the plain sum, so the two rates compare directly.
void BM_ByteSum(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  for (auto _ : state) benchmark::DoNotOptimize(ByteSum(0, block.data(), block.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

void BM_CrcAndSumOfOneBlock(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  for (auto _ : state) {
    benchmark::DoNotOptimize(UpdateCrc(0xFFFFFFFFu, block.data(), block.size()));
    benchmark::DoNotOptimize(ByteSum(0, block.data(), block.size()));
  }
  // The block is passed over twice but counted once, so the rate is that of input getting both the
  // CRC and the sum.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

BENCHMARK(BM_CrcByTable);
BENCHMARK(BM_CrcAccelerated);
BENCHMARK(BM_ByteSumPlain);
BENCHMARK(BM_ByteSum);
BENCHMARK(BM_CrcAndSumOfOneBlock);

}  // namespace

BENCHMARK_MAIN();
