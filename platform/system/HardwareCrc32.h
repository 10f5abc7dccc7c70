#pragma once

#include <cstddef>
#include <cstdint>

/// Whether UpdateHardwareCrc32 is available in this build (ISA-L's carry-less-multiply CRC).
bool HasHardwareCrc32();

/// Feeds bytes into a standard CRC-32 register (start 0xFFFFFFFF, complemented at the end, the
/// reflected IEEE 802.3 polynomial) with the accelerated routine. Only call it when
/// HasHardwareCrc32 answers true; otherwise it returns the register unchanged.
uint32_t UpdateHardwareCrc32(uint32_t crcRegister, const unsigned char* data, size_t length);
