/*
 * Checks the routine that computes a CRC-32 and a byte sum in one call. It takes and returns the
 * raw CRC register, which callers start at all ones and invert at the end, while the sum is added
 * to through a pointer. PlainCrcAndSum is the main reference; ByteSum and the hardware CRC give
 * independent answers for a longer buffer.
 */
#include "platform/system/CrcAndSum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/system/ByteSum.h"
#include "platform/system/HardwareCrc32.h"

namespace {

std::vector<unsigned char> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(size);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

TEST(CrcAndSumTest, GivesTheStandardCheckValueAndTheByteSum) {
  const auto* digits = reinterpret_cast<const unsigned char*>("123456789");
  uint32_t sum = 0;
  EXPECT_EQ(~UpdateCrcAndSum(0xFFFFFFFFu, &sum, digits, 9), 0xCBF43926u);
  EXPECT_EQ(sum, 477u);
}

TEST(CrcAndSumTest, FoldConstantsAreThePublishedOnes) {
  // The constants of the well-known 128-bit folding of the reflected CRC-32.
  EXPECT_EQ(CrcFoldConstant(512 + 32), 0x154442bd4ull);
  EXPECT_EQ(CrcFoldConstant(512 - 32), 0x1c6e41596ull);
  // This pair carries the remainder forward by one 16-byte block, and the 512-bit pair above by
  // four such blocks.
  EXPECT_EQ(CrcFoldConstant(128 + 32), 0x1751997d0ull);
  EXPECT_EQ(CrcFoldConstant(128 - 32), 0x0ccaa009eull);
  EXPECT_EQ(CrcFoldConstant(64), 0x163cd6124ull);
}

// Every length up to 1100 crosses the one-pass fold's main loop, its 16-byte tail and the last
// bytes; on a processor without the instructions the fold never runs, so the test says so.
TEST(CrcAndSumTest, OnePassFoldAgreesWithTheTableOnEveryLengthOffsetAndStartRegister) {
  if (!CrcAndSumIsOnePass()) {
    GTEST_SKIP() << "this processor lacks AVX2 with PCLMUL and VPCLMULQDQ: the one-pass fold cannot run";
  }
  // The longest run ends at byte 1131 (offset 31, length 1100), well inside this buffer.
  std::vector<unsigned char> bytes = RandomBytes(2048 + 64, 11);
  const uint32_t starts[] = {0xFFFFFFFFu, 0u, 0x12345678u};
  for (size_t length = 0; length <= 1100; ++length) {
    for (size_t offset : {0u, 1u, 7u, 31u}) {
      for (uint32_t start : starts) {
        // Starting at 1000 instead of 0 shows whether the routine adds to the caller's sum or
        // overwrites it.
        uint32_t sum = 1000;
        uint32_t expectedSum = 1000;
        const unsigned char* data = bytes.data() + offset;
        uint32_t crc = UpdateCrcAndSum(start, &sum, data, length);
        uint32_t expected = PlainCrcAndSum(start, &expectedSum, data, length);
        ASSERT_EQ(crc, expected) << "length " << length << " offset " << offset;
        ASSERT_EQ(sum, expectedSum) << "length " << length << " offset " << offset;
      }
    }
  }
}

// Whole 32 KiB blocks of a large file, and a short last one, as the checksum reads them.
uint32_t BlockwiseCrcAndSum(const std::vector<unsigned char>& bytes, uint32_t* sum, uint32_t* plainCrc,
                            uint32_t* plainSum) {
  // Both registers pass from block to block without being inverted, and are returned that way.
  // Inverting between blocks would break the chain, and callers must compare the results with
  // another raw register.
  uint32_t crc = 0xFFFFFFFFu;
  *sum = 0;
  *plainCrc = 0xFFFFFFFFu;
  *plainSum = 0;
  for (size_t at = 0; at < bytes.size(); at += 32768) {
    size_t length = std::min<size_t>(32768, bytes.size() - at);
    crc = UpdateCrcAndSum(crc, sum, bytes.data() + at, length);
    *plainCrc = PlainCrcAndSum(*plainCrc, plainSum, bytes.data() + at, length);
  }
  return crc;
}

TEST(CrcAndSumTest, ChainsAcrossBlocksLikeTheTableAndTheSSE2Sum) {
  // Ten whole blocks and a last one of 4321 bytes, so the chain also ends on a length that is not
  // a multiple of 16.
  std::vector<unsigned char> bytes = RandomBytes(10 * 32768 + 4321, 5);
  uint32_t sum, plainCrc, plainSum;
  const uint32_t crc = BlockwiseCrcAndSum(bytes, &sum, &plainCrc, &plainSum);
  EXPECT_EQ(crc, plainCrc);
  EXPECT_EQ(sum, plainSum);
  EXPECT_EQ(sum, ByteSum(0, bytes.data(), bytes.size()));
}

TEST(CrcAndSumTest, ChainsAcrossBlocksLikeISAL) {
  if (!HasHardwareCrc32()) GTEST_SKIP() << "built without ISA-L's accelerated CRC";
  std::vector<unsigned char> bytes = RandomBytes(10 * 32768 + 4321, 5);
  uint32_t sum, plainCrc, plainSum;
  const uint32_t crc = BlockwiseCrcAndSum(bytes, &sum, &plainCrc, &plainSum);
  // ISA-L takes the whole buffer in one call, so equality also shows that splitting into blocks
  // does not change the register.
  EXPECT_EQ(crc, UpdateHardwareCrc32(0xFFFFFFFFu, bytes.data(), bytes.size()));
}

TEST(CrcAndSumTest, AByteSumOfManyHighBytesWrapsModulo2To32) {
  std::vector<unsigned char> bytes(1 << 20, 0xFF);
  // The start is 256 below 2^32, so the second byte already wraps the sum. The 2^20 bytes add
  // 0x0FF00000, which leaves 0x0FEFFF00.
  uint32_t sum = 0xFFFFFF00u;
  uint32_t expectedSum = 0xFFFFFF00u;
  UpdateCrcAndSum(0xFFFFFFFFu, &sum, bytes.data(), bytes.size());
  PlainCrcAndSum(0xFFFFFFFFu, &expectedSum, bytes.data(), bytes.size());
  EXPECT_EQ(sum, expectedSum);
}

}  // namespace
