#pragma once

#include <cstddef>
#include <cstdint>

/// Whether the processor runs FusedCrcAndSum's vector path (AVX2 with 256-bit carry-less
/// multiply); without it the routine works one byte at a time.
bool FusedCrcAndSumIsVectorized();

/// One pass over data that feeds both the CRC-32 register (reflected 0xEDB88320, no final
/// complement: the register as the table-driven loop keeps it) and the byte sum (each byte as an
/// unsigned value, modulo 2^32). Every 32 bytes are loaded once and go to a carry-less-multiply
/// fold and to vpsadbw. Returns the new register; *sum is updated.
uint32_t FusedCrcAndSum(uint32_t crcRegister, uint32_t* sum, const unsigned char* data,
                        size_t length);

/// The same results one byte at a time, with the classic table: the reference for the tests.
uint32_t PlainCrcAndSum(uint32_t crcRegister, uint32_t* sum, const unsigned char* data,
                        size_t length);

/// The folding constant for a distance of bits: the reflected remainder of x^bits modulo the
/// CRC-32 polynomial, shifted left by one, as the carry-less-multiply fold uses it.
uint64_t CrcFoldConstant(unsigned bits);
