#pragma once

#include <cstddef>
#include <cstdint>

/// Adds every byte of data, taken as an unsigned 8-bit value, to sum modulo 2^32; uses SSE2
/// where the build targets it.
uint32_t ByteSum(uint32_t sum, const unsigned char* data, size_t length);

/// The same sum one byte at a time: the portable routine and the reference for tests.
uint32_t ByteSumPlain(uint32_t sum, const unsigned char* data, size_t length);
