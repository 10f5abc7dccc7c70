#pragma once

#include <cstddef>
#include <cstdint>

/// Whether UpdateCrcAndSum makes one pass over the data (AVX2 with 256-bit carry-less
/// multiply); otherwise it runs the accelerated CRC and the byte sum one after the other.
bool CrcAndSumIsOnePass();

/// Feeds data into a standard CRC-32 register (start 0xFFFFFFFF, complemented at the end, the
/// reflected polynomial 0xEDB88320) and adds every byte, as an unsigned value, to *sum modulo
/// 2^32. Where the processor allows, every 32 bytes are loaded once and go both to a
/// carry-less-multiply fold and to vpsadbw. Returns the new register.
uint32_t UpdateCrcAndSum(uint32_t crcRegister, uint32_t* sum, const unsigned char* data,
                         size_t length);

/// The same results one byte at a time with the classic table: the reference for tests.
uint32_t PlainCrcAndSum(uint32_t crcRegister, uint32_t* sum, const unsigned char* data,
                        size_t length);

/// The folding constant for a distance of bits: the reflected remainder of x^bits modulo the
/// CRC-32 polynomial, shifted left by one, as the carry-less-multiply fold uses it.
uint64_t CrcFoldConstant(unsigned bits);
