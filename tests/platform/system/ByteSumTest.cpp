/*
 * Compares ByteSum, which adds bytes to a 32-bit start value, with a simple loop and with fixed
 * totals that ByteSumPlain must reach too.
 */
#include "platform/system/ByteSum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Adding in 64 bits and truncating once gives the same result as wrapping at 2^32 after each byte.
uint32_t ReferenceSum(const unsigned char* data, size_t length) {
  uint64_t sum = 0;
  for (size_t k = 0; k < length; ++k) sum += data[k];
  return static_cast<uint32_t>(sum);
}

TEST(ByteSumTest, NineDigitsSumTo477) {
  const auto* digits = reinterpret_cast<const unsigned char*>("123456789");
  EXPECT_EQ(ByteSum(0, digits, 9), 477u);
  EXPECT_EQ(ByteSumPlain(0, digits, 9), 477u);
  EXPECT_EQ(ByteSum(1000, digits, 9), 1477u);
}

TEST(ByteSumTest, AgreesWithTheReferenceOnEveryShortLengthAndAlignment) {
  std::mt19937 generator(7);
  // The 16 spare bytes keep the longest run, 300 bytes from offset 15, inside the buffer.
  std::vector<unsigned char> bytes(300 + 16);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(generator());
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length = 0; length <= 300; ++length) {
      ASSERT_EQ(ByteSum(5, bytes.data() + offset, length), 5 + ReferenceSum(bytes.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
  }
}

TEST(ByteSumTest, WrapsModulo2To32) {
  // 17 MiB of 0xFF add up to more than 2^32.
  const std::vector<unsigned char> ones((size_t{17} << 20) + 3, 0xFF);
  const uint32_t expected = static_cast<uint32_t>(uint64_t{0xFF} * ones.size());
  EXPECT_EQ(ByteSum(0, ones.data(), ones.size()), expected);
  EXPECT_EQ(ByteSumPlain(0, ones.data(), ones.size()), expected);
  // 0xFFFFFFFF plus one byte of 0xFF is 0x1000000FE, which wraps to 0xFE.
  EXPECT_EQ(ByteSum(0xFFFFFFFFu, ones.data(), 1), 0xFEu);
}

}  // namespace
