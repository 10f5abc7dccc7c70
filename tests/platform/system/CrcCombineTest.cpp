/*
 * Checks that CombineCrc32 finds the CRC of two joined pieces from their two finished CRCs and the
 * length of the second piece, without reading the bytes again. The expected values come from
 * running the plain routine over the joined data, except for multi-gigabyte lengths, where two
 * chains of joins are compared.
 */
#include "platform/system/CrcCombine.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/system/CrcAndSum.h"

namespace {

// Returns the finished, inverted CRC, the form in which CombineCrc32 is given its inputs here; the
// byte sum is computed along the way and dropped.
uint32_t Crc(const unsigned char* data, size_t length) {
  uint32_t sum = 0;
  return ~PlainCrcAndSum(0xFFFFFFFFu, &sum, data, length);
}

TEST(CrcCombineTest, JoinedCrcsEqualTheCrcOfTheConcatenation) {
  std::mt19937 random(5);
  std::vector<unsigned char> bytes(70000);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  const size_t lengths[] = {0, 1, 2, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64, 255, 256, 4095, 4096, 32768, 65535};
  for (size_t first : lengths) {
    for (size_t second : lengths) {
      if (first + second > bytes.size()) continue;
      const uint32_t joined = CombineCrc32(Crc(bytes.data(), first), Crc(bytes.data() + first, second), second);
      EXPECT_EQ(joined, Crc(bytes.data(), first + second)) << first << " + " << second;
    }
  }
}

TEST(CrcCombineTest, ManyPartsJoinLeftToRight) {
  const auto* digits = reinterpret_cast<const unsigned char*>("123456789");
  // The CRC of no bytes is 0, so it is a neutral start for the joins.
  uint32_t crc = Crc(digits, 0);
  for (size_t k = 0; k < 9; ++k) crc = CombineCrc32(crc, Crc(digits + k, 1), 1);
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(CrcCombineTest, LongZeroRunsCombineAsTheirCrc) {
  // Lengths beyond 4 GiB take the high bits of the length: a run of zeros computed in pieces.
  std::vector<unsigned char> zeros(1 << 20, 0);
  const uint32_t mebibyte = Crc(zeros.data(), zeros.size());
  uint32_t twoMebibytes = CombineCrc32(mebibyte, mebibyte, zeros.size());
  std::vector<unsigned char> both(2 << 20, 0);
  EXPECT_EQ(twoMebibytes, Crc(both.data(), both.size()));

  // 8 GiB as 8192 doublings of a MiB agrees with joining two 4 GiB halves.
  uint32_t byDoubling = mebibyte;
  // Both halves of a zero run are alike, so joining a CRC with itself doubles the run; thirteen
  // doublings go from 2^20 to 2^33 bytes.
  uint64_t length = zeros.size();
  while (length < (uint64_t{8} << 30)) {
    byDoubling = CombineCrc32(byDoubling, byDoubling, length);
    length *= 2;
  }
  uint32_t half = mebibyte;
  // Twelve doublings reach 4 GiB. The final join then passes 2^32, the first length that does not
  // fit in 32 bits.
  for (uint64_t part = zeros.size(); part < (uint64_t{4} << 30); part *= 2) half = CombineCrc32(half, half, part);
  EXPECT_EQ(byDoubling, CombineCrc32(half, half, uint64_t{4} << 30));
}

}  // namespace
