/*
 * Advances a CRC-32 register over a block of bytes, by hardware when HasHardwareCrc32 reports it
 * and otherwise through a 256-entry table. The start value and final complement are left to the
 * caller, so one block's result can be passed in for the next.
 */
#include "engine/Crc32.h"

#include "platform/system/HardwareCrc32.h"

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

// For 128, seven plain shifts leave 1 and the eighth step yields 0xEDB88320.
constexpr uint32_t CrcTableEntry(uint32_t value) {
  for (int step = 0; step < 8; ++step) {
    if (value & 1u) {
      value = (value >> 1) ^ kCrcPolynomial;
    } else {
      value >>= 1;
    }
  }
  return value;
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) table[i] = CrcTableEntry(i);
  return table;
}

}  // namespace

// Also filled at compile time, so that a CRC computed before the first BuildCrcTable is right.
std::array<uint32_t, 256> CrcTable = MakeCrcTable();

void BuildCrcTable() {
  for (uint32_t i = 0; i < 256; ++i) CrcTable[i] = CrcTableEntry(i);
}

uint32_t UpdateCrcByTable(uint32_t crcRegister, const unsigned char* data, size_t length) {
  for (size_t k = 0; k < length; ++k) {
    // The mask drops the register's upper bits, keeping the index within 0 to 255.
    crcRegister = (crcRegister >> 8) ^ CrcTable[(crcRegister ^ data[k]) & 0xFFu];
  }
  return crcRegister;
}

uint32_t UpdateCrc(uint32_t crcRegister, const unsigned char* data, size_t length) {
  if (HasHardwareCrc32()) return UpdateHardwareCrc32(crcRegister, data, length);
  return UpdateCrcByTable(crcRegister, data, length);
}

bool CrcIsAccelerated() { return HasHardwareCrc32(); }
