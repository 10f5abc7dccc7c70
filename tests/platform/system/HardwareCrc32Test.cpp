#include "platform/system/HardwareCrc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(HardwareCrc32Test, GivesTheStandardCheckValueAndChainsAcrossPieces) {
  if (!HasHardwareCrc32()) GTEST_SKIP() << "built without the accelerated CRC";
  const char* digits = "123456789";
  const auto* data = reinterpret_cast<const unsigned char*>(digits);
  EXPECT_EQ(~UpdateHardwareCrc32(0xFFFFFFFFu, data, 9), 0xCBF43926u);
  uint32_t chained = UpdateHardwareCrc32(0xFFFFFFFFu, data, 4);
  chained = UpdateHardwareCrc32(chained, data + 4, 5);
  EXPECT_EQ(~chained, 0xCBF43926u);
  EXPECT_EQ(UpdateHardwareCrc32(0x12345678u, data, 0), 0x12345678u);
}

}  // namespace
