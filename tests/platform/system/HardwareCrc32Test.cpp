/*
 * Checks the accelerated CRC-32 against a table-driven one from the test support code. The
 * table-driven routine is verified first, by known table entries, the standard check value and
 * agreement with PlainCrcAndSum, so a later mismatch points to the accelerated side. Tests that
 * call the accelerated routine are skipped when the build lacks it, while the table tests run in
 * each build.
 */
#include "platform/system/HardwareCrc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/system/CrcAndSum.h"
#include "tests/support/TableCrc.h"

namespace {

// The update routines work on the raw register; this helper and the next start it at all ones and
// invert the result to give a finished CRC.
uint32_t TableCrc(const unsigned char* data, size_t length) { return ~UpdateCrcByTable(0xFFFFFFFFu, data, length); }
uint32_t FastCrc(const unsigned char* data, size_t length) { return ~UpdateHardwareCrc32(0xFFFFFFFFu, data, length); }

std::vector<unsigned char> RandomBytes(size_t length, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(length);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(generator());
  return bytes;
}

// The oracle itself: the published table and check value.
TEST(TableCrcTest, IsTheReflectedIeeeTableWithTheStandardCheckValue) {
  EXPECT_EQ(kTableCrcTable[0], 0x00000000u);
  EXPECT_EQ(kTableCrcTable[1], 0x77073096u);
  EXPECT_EQ(kTableCrcTable[8], 0x0EDB8832u);
  // Index 128 has only its top bit set, so that bit is shifted out in the eighth step and leaves
  // the reflected polynomial itself.
  EXPECT_EQ(kTableCrcTable[128], 0xEDB88320u);
  EXPECT_EQ(kTableCrcTable[255], 0x2D02EF8Du);
  EXPECT_EQ(TableCrc(reinterpret_cast<const unsigned char*>("123456789"), 9), 0xCBF43926u);
}

// The portable routine of the program's one-pass CRC and sum is the same CRC.
TEST(TableCrcTest, AgreesWithThePlainCrcAndSum) {
  const std::vector<unsigned char> bytes = RandomBytes(70000, 3);
  for (size_t length : {size_t{0}, size_t{1}, size_t{255}, size_t{32768}, bytes.size()}) {
    uint32_t sum = 0;
    EXPECT_EQ(PlainCrcAndSum(0xFFFFFFFFu, &sum, bytes.data(), length), UpdateCrcByTable(0xFFFFFFFFu, bytes.data(), length))
        << length;
  }
}

TEST(HardwareCrc32Test, GivesTheStandardCheckValueAndChainsAcrossPieces) {
  if (!HasHardwareCrc32()) GTEST_SKIP() << "built without the accelerated CRC";
  const char* digits = "123456789";
  const auto* data = reinterpret_cast<const unsigned char*>(digits);
  EXPECT_EQ(~UpdateHardwareCrc32(0xFFFFFFFFu, data, 9), 0xCBF43926u);
  // With no bytes the register stays all ones, and inverting it gives 0.
  EXPECT_EQ(FastCrc(data, 0), 0u);
  // The first piece's register goes into the second call as it is; only the end result is
  // inverted.
  uint32_t chained = UpdateHardwareCrc32(0xFFFFFFFFu, data, 4);
  chained = UpdateHardwareCrc32(chained, data + 4, 5);
  EXPECT_EQ(~chained, 0xCBF43926u);
  // An empty piece must return whatever register it was given, not just the usual start value.
  EXPECT_EQ(UpdateHardwareCrc32(0x12345678u, data, 0), 0x12345678u);
}

TEST(HardwareCrc32Test, AgreesWithTheTableOnEveryShortLength) {
  if (!HasHardwareCrc32()) GTEST_SKIP() << "built without the accelerated CRC";
  // The furthest read is 300 bytes from offset 15, which ends at byte 315 of 316.
  const std::vector<unsigned char> bytes = RandomBytes(301 + 15, 1);
  // Every length from 0 to 300, at every alignment of the first byte within 16.
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length = 0; length <= 300; ++length) {
      ASSERT_EQ(FastCrc(bytes.data() + offset, length), TableCrc(bytes.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
  }
}

TEST(HardwareCrc32Test, AgreesWithTheTableOnLargeBuffersAndInBlocks) {
  if (!HasHardwareCrc32()) GTEST_SKIP() << "built without the accelerated CRC";
  // These are one 32 KiB block, one byte more, 1 MiB, and 5 MiB plus 77 bytes. In the block loop
  // below the last one makes 160 full blocks and a short one of 77 bytes.
  for (size_t length : {size_t{32768}, size_t{32769}, size_t{1} << 20, (size_t{5} << 20) + 77}) {
    const std::vector<unsigned char> bytes = RandomBytes(length, static_cast<unsigned>(length));
    const uint32_t whole = TableCrc(bytes.data(), bytes.size());
    EXPECT_EQ(FastCrc(bytes.data(), bytes.size()), whole) << length;
    // The register carried from block to block, as the checksum loop does it.
    uint32_t crcRegister = 0xFFFFFFFFu;
    for (size_t start = 0; start < bytes.size(); start += 32768) {
      const size_t block = std::min<size_t>(32768, bytes.size() - start);
      crcRegister = UpdateHardwareCrc32(crcRegister, bytes.data() + start, block);
    }
    EXPECT_EQ(~crcRegister, whole) << length;
  }
  // A long run of equal bytes with all bits set complements the random data above.
  const std::vector<unsigned char> ones(100000, 0xFF);
  EXPECT_EQ(FastCrc(ones.data(), ones.size()), TableCrc(ones.data(), ones.size()));
}

}  // namespace
