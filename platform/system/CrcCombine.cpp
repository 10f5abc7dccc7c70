#include "platform/system/CrcCombine.h"

#include <array>

namespace {

using Operator = std::array<uint32_t, 32>;

// The 32 x 32 bit matrix applied to a vector: each set bit of vector selects a column.
uint32_t Apply(const Operator& matrix, uint32_t vector) {
  uint32_t result = 0;
  for (unsigned column = 0; vector != 0; vector >>= 1, ++column) {
    if (vector & 1u) result ^= matrix[column];
  }
  return result;
}

// square = matrix * matrix.
void Square(Operator& square, const Operator& matrix) {
  for (unsigned column = 0; column < 32; ++column) square[column] = Apply(matrix, matrix[column]);
}

}  // namespace

uint32_t CombineCrc32(uint32_t crcFirst, uint32_t crcSecond, uint64_t secondLength) {
  if (secondLength == 0) return crcFirst;

  // The operator that feeds one zero bit into the reflected register.
  Operator odd{};
  odd[0] = 0xEDB88320u;
  for (unsigned column = 1; column < 32; ++column) odd[column] = 1u << (column - 1);
  Operator even{};
  Square(even, odd);  // two zero bits
  Square(odd, even);  // four zero bits

  // Apply the operator for secondLength zero bytes to crcFirst, one bit of the length at a time;
  // the first squaring below gives the one-byte (eight-bit) operator.
  do {
    Square(even, odd);
    if (secondLength & 1u) crcFirst = Apply(even, crcFirst);
    secondLength >>= 1;
    if (secondLength == 0) break;
    Square(odd, even);
    if (secondLength & 1u) crcFirst = Apply(odd, crcFirst);
    secondLength >>= 1;
  } while (secondLength != 0);
  return crcFirst ^ crcSecond;
}
