/*
 * Holds the accelerated CRC-32 routine against the plain table-driven one, and both against known
 * values. Each test builds the shared CrcTable first, so the tests do not depend on their order.
 * Random data then goes through both routines, whole or in blocks, and the results must agree.
 */
#include "engine/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The update routines work on the bare register; starting with all bits set and inverting at the
// end is left to the caller, so that blocks can be chained.
uint32_t TableCrc(const unsigned char* data, size_t length) { return ~UpdateCrcByTable(0xFFFFFFFFu, data, length); }
uint32_t FastCrc(const unsigned char* data, size_t length) { return ~UpdateCrc(0xFFFFFFFFu, data, length); }

// The fixed seed makes a failure repeatable with the same bytes.
std::vector<unsigned char> RandomBytes(size_t length, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(length);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(generator());
  return bytes;
}

TEST(Crc32Test, BuildCrcTableGivesTheReflectedIeeeTable) {
  // Cleared first, so that a table left by an earlier test cannot make this one pass.
  CrcTable.fill(0);
  BuildCrcTable();
  EXPECT_EQ(CrcTable[0], 0x00000000u);
  EXPECT_EQ(CrcTable[1], 0x77073096u);
  EXPECT_EQ(CrcTable[8], 0x0EDB8832u);
  // Entry 128 is the reflected polynomial itself: seven shifts bring the single bit to the bottom,
  // and the eighth replaces it with the polynomial.
  EXPECT_EQ(CrcTable[128], 0xEDB88320u);
  EXPECT_EQ(CrcTable[255], 0x2D02EF8Du);
}

TEST(Crc32Test, CheckValueOfTheNineDigits) {
  BuildCrcTable();
  const auto* digits = reinterpret_cast<const unsigned char*>("123456789");
  EXPECT_EQ(TableCrc(digits, 9), 0xCBF43926u);
  EXPECT_EQ(FastCrc(digits, 9), 0xCBF43926u);
  EXPECT_EQ(FastCrc(digits, 0), 0u);
}

TEST(Crc32Test, AcceleratedRoutineAgreesWithTheTableOnEveryShortLength) {
  BuildCrcTable();
  // The furthest read starts at offset 15 and takes 300 bytes, 315 in all, which stays inside the
  // 316 made here.
  const std::vector<unsigned char> bytes = RandomBytes(301 + 15, 1);
  // Every length from 0 to 300, at every alignment of the first byte within 16.
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length = 0; length <= 300; ++length) {
      ASSERT_EQ(FastCrc(bytes.data() + offset, length), TableCrc(bytes.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
  }
}

TEST(Crc32Test, AcceleratedRoutineAgreesWithTheTableOnLargeBuffersAndInBlocks) {
  BuildCrcTable();
  // 32769 leaves a last block of a single byte, and the largest length is 160 full blocks with 77
  // bytes over.
  for (size_t length : {size_t{32768}, size_t{32769}, size_t{1} << 20, (size_t{5} << 20) + 77}) {
    const std::vector<unsigned char> bytes = RandomBytes(length, static_cast<unsigned>(length));
    const uint32_t whole = TableCrc(bytes.data(), bytes.size());
    EXPECT_EQ(FastCrc(bytes.data(), bytes.size()), whole) << length;
    // The register carried from block to block, as the checksum loop does it.
    uint32_t crcRegister = 0xFFFFFFFFu;
    for (size_t start = 0; start < bytes.size(); start += 32768) {
      const size_t block = std::min<size_t>(32768, bytes.size() - start);
      // The register is passed on without inversion; inverting between blocks would give another
      // value than the whole buffer.
      crcRegister = UpdateCrc(crcRegister, bytes.data() + start, block);
    }
    EXPECT_EQ(~crcRegister, whole) << length;
  }
  // Bytes of 0xFF cancel the starting register: after the first four it is zero, a state that
  // random data hardly reaches.
  const std::vector<unsigned char> ones(100000, 0xFF);
  EXPECT_EQ(FastCrc(ones.data(), ones.size()), TableCrc(ones.data(), ones.size()));
}

}  // namespace
