#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// The reflected CRC-32 table of the IEEE 802.3 polynomial (0xEDB88320).
extern std::array<uint32_t, 256> CrcTable;

/// Fills CrcTable: entry i is i after eight steps of a right shift that XORs in 0xEDB88320
/// whenever the bit shifted out is 1.
void BuildCrcTable();

/// Feeds bytes into a CRC register (start 0xFFFFFFFF, complemented at the end) with one
/// CrcTable lookup per byte: the portable routine.
uint32_t UpdateCrcByTable(uint32_t crcRegister, const unsigned char* data, size_t length);

/// The same register update by the fastest routine available to the build (ISA-L where it was
/// found, otherwise UpdateCrcByTable).
uint32_t UpdateCrc(uint32_t crcRegister, const unsigned char* data, size_t length);

/// Whether UpdateCrc uses an accelerated routine rather than the table.
bool CrcIsAccelerated();
