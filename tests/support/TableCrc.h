#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The classic table-driven CRC-32, one table lookup per byte: the oracle the program's fast
// CRC is tested and measured against.

/// Entry i of the reflected CRC-32 table of the IEEE 802.3 polynomial 0xEDB88320: i after eight
/// steps of a right shift that XORs in the polynomial whenever the bit shifted out is 1.
constexpr uint32_t TableCrcEntry(uint32_t value) {
  for (int step = 0; step < 8; ++step) value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
  return value;
}

/// The whole table.
constexpr std::array<uint32_t, 256> MakeTableCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) table[i] = TableCrcEntry(i);
  return table;
}

/// The table, built at compile time.
inline constexpr std::array<uint32_t, 256> kTableCrcTable = MakeTableCrcTable();

/// Feeds bytes into a CRC register (start 0xFFFFFFFF, complemented at the end) by the table.
inline uint32_t UpdateCrcByTable(uint32_t crcRegister, const unsigned char* data, size_t length) {
  for (size_t k = 0; k < length; ++k) crcRegister = (crcRegister >> 8) ^ kTableCrcTable[(crcRegister ^ data[k]) & 0xFFu];
  return crcRegister;
}
