#pragma once

#include <cstdint>

/// The standard CRC-32 (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, final complement) of
/// two pieces joined: given crcFirst of the first piece and crcSecond of the second piece of
/// secondLength bytes, returns the CRC-32 of the first piece followed by the second. Works in
/// the field of two elements: the first CRC is carried over secondLength zero bytes by repeated
/// squaring of the one-zero-bit operator, so it costs about log2(secondLength) steps.
uint32_t CombineCrc32(uint32_t crcFirst, uint32_t crcSecond, uint64_t secondLength);
