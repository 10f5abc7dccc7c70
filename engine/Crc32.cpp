#include "engine/Crc32.h"

#if defined(KORVELIN_HAVE_ISAL)
#include <isa-l/crc.h>
#endif

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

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
    crcRegister = (crcRegister >> 8) ^ CrcTable[(crcRegister ^ data[k]) & 0xFFu];
  }
  return crcRegister;
}

uint32_t UpdateCrc(uint32_t crcRegister, const unsigned char* data, size_t length) {
#if defined(KORVELIN_HAVE_ISAL)
  // ISA-L takes and returns the complemented value, so the register is its complement.
  return ~crc32_gzip_refl(~crcRegister, data, length);
#else
  return UpdateCrcByTable(crcRegister, data, length);
#endif
}

bool CrcIsAccelerated() {
#if defined(KORVELIN_HAVE_ISAL)
  return true;
#else
  return false;
#endif
}
