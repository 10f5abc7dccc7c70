/*
 * Computes a CRC-32 and a byte sum of the same data, in one pass where the processor allows it.
 * UpdateCrcAndSum picks the path: FusedVector for 128 bytes or more when CrcAndSumIsOnePass
 * agrees, otherwise ByteSum followed by the hardware CRC or the table loop. Both paths take and
 * return the raw register, so a stream can be fed in pieces. FusedVector leaves its last few bytes
 * to PlainCrcAndSum, and the table and fold constants are built once, on first use.
 */
#include "platform/system/CrcAndSum.h"

// The one-pass fold needs x86 vector instructions; other processors take the two-pass path.
#if defined(__x86_64__) || defined(__i386__)
#define KORVELIN_X86_VECTORS 1
#include <immintrin.h>
#else
#define KORVELIN_X86_VECTORS 0
#endif

#include "platform/system/ByteSum.h"
#include "platform/system/HardwareCrc32.h"

namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;

// Entry i is what eight steps of the bitwise CRC make of byte i. For i = 128, seven steps only
// shift it down to 1, and the eighth shifts that out and leaves 0xEDB88320.
struct ByteTable {
  uint32_t entries[256];
  ByteTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t value = i;
      for (int step = 0; step < 8; ++step) {
        value = (value >> 1) ^ ((value & 1u) ? kReflectedPolynomial : 0u);
      }
      entries[i] = value;
    }
  }
};

const ByteTable& Table() {
  static const ByteTable table;
  return table;
}

uint32_t Reflect32(uint32_t value) {
  uint32_t result = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (value & (1u << bit)) result |= 1u << (31 - bit);
  }
  return result;
}

#if KORVELIN_X86_VECTORS
// Fold distances: 8 lanes of 128 bits ahead in the main loop, one lane in the tail.
struct FoldConstants {
  // In reflected order the low half of a lane holds the earlier eight bytes, which lie 64 bits
  // further from the end. It therefore needs the larger exponent, 1056 against 992 for the high
  // half.
  uint64_t mainLow, mainHigh;  // x^(1024+32), x^(1024-32)
  uint64_t laneLow, laneHigh;  // x^(128+32), x^(128-32)
  uint64_t final64;            // x^64
};

const FoldConstants& Constants() {
  static const FoldConstants constants{CrcFoldConstant(1024 + 32), CrcFoldConstant(1024 - 32),
                                       CrcFoldConstant(128 + 32), CrcFoldConstant(128 - 32),
                                       CrcFoldConstant(64)};
  return constants;
}

// Barrett reduction from 64 to 32 bits in the reflected domain: the polynomial with its x^32
// term (P') and the quotient constant floor(x^64 / P), both reflected (u').
constexpr uint64_t kBarrettPolynomial = 0x1DB710641ull;
constexpr uint64_t kBarrettQuotient = 0x1F7011641ull;

// Carries a lane forward by the distance its constants stand for: each half is multiplied by its
// own constant and the products are xored. The target attribute compiles it for instructions the
// rest of the build may not assume, so it must only run after the processor check.
__attribute__((target("avx2,pclmul,vpclmulqdq,sse4.1")))
__m128i FoldLane(__m128i value, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x00),
                       _mm_clmulepi64_si128(value, constants, 0x11));
}

// Needs length to be at least 128, because the first 128 bytes are loaded without a test. With
// length 300, 172 bytes remain after that load, 44 after one main round and 12 after two tail
// rounds; the table loop takes those.
__attribute__((target("avx2,pclmul,vpclmulqdq,sse4.1")))
uint32_t FusedVector(uint32_t crcRegister, uint32_t* sum, const unsigned char* data,
                     size_t length) {
  const FoldConstants& k = Constants();
  const __m256i zero = _mm256_setzero_si256();
  __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
  __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
  __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 64));
  __m256i x3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 96));
  // Taken before the register is xored into x0; afterwards the sum would count altered bytes.
  __m256i s0 = _mm256_sad_epu8(x0, zero);
  __m256i s1 = _mm256_sad_epu8(x1, zero);
  __m256i s2 = _mm256_sad_epu8(x2, zero);
  __m256i s3 = _mm256_sad_epu8(x3, zero);
  // The register enters as the first four bytes' complement partner, as in the table loop.
  x0 = _mm256_xor_si256(x0, _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crcRegister))));
  data += 128;
  length -= 128;

  // The arguments run from the highest quarter down, so mainLow lands in the low half of each
  // lane, where selector 0x00 finds it, and mainHigh in the high half for 0x11.
  const __m256i fold = _mm256_set_epi64x(static_cast<long long>(k.mainHigh), static_cast<long long>(k.mainLow),
                                         static_cast<long long>(k.mainHigh), static_cast<long long>(k.mainLow));
  while (length >= 128) {
    const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
    const __m256i d2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 64));
    const __m256i d3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 96));
    s0 = _mm256_add_epi64(s0, _mm256_sad_epu8(d0, zero));
    s1 = _mm256_add_epi64(s1, _mm256_sad_epu8(d1, zero));
    s2 = _mm256_add_epi64(s2, _mm256_sad_epu8(d2, zero));
    s3 = _mm256_add_epi64(s3, _mm256_sad_epu8(d3, zero));
    x0 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x0, fold, 0x00),
                                           _mm256_clmulepi64_epi128(x0, fold, 0x11)), d0);
    x1 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x1, fold, 0x00),
                                           _mm256_clmulepi64_epi128(x1, fold, 0x11)), d1);
    x2 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x2, fold, 0x00),
                                           _mm256_clmulepi64_epi128(x2, fold, 0x11)), d2);
    x3 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x3, fold, 0x00),
                                           _mm256_clmulepi64_epi128(x3, fold, 0x11)), d3);
    data += 128;
    length -= 128;
  }

  // The eight lanes, in stream order, folded into one.
  const __m128i lane = _mm_set_epi64x(static_cast<long long>(k.laneHigh), static_cast<long long>(k.laneLow));
  const __m128i lanes[8] = {_mm256_castsi256_si128(x0), _mm256_extracti128_si256(x0, 1),
                            _mm256_castsi256_si128(x1), _mm256_extracti128_si256(x1, 1),
                            _mm256_castsi256_si128(x2), _mm256_extracti128_si256(x2, 1),
                            _mm256_castsi256_si128(x3), _mm256_extracti128_si256(x3, 1)};
  __m128i a = lanes[0];
  for (int j = 1; j < 8; ++j) a = _mm_xor_si128(FoldLane(a, lane), lanes[j]);
  __m128i tailSum = _mm_setzero_si128();
  while (length >= 16) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    tailSum = _mm_add_epi64(tailSum, _mm_sad_epu8(d, _mm_setzero_si128()));
    a = _mm_xor_si128(FoldLane(a, lane), d);
    data += 16;
    length -= 16;
  }

  // 128 bits to 64 (appending 32 zero bits), then to 32, then Barrett to the register.
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  // Selector 0x10 multiplies the low half of a by laneHigh, x^96, and the product joins the high
  // half moved down.
  a = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, lane, 0x10));
  __m128i t = _mm_and_si128(a, mask32);
  a = _mm_srli_si128(a, 4);
  a = _mm_xor_si128(a, _mm_clmulepi64_si128(t, _mm_set_epi64x(0, static_cast<long long>(k.final64)), 0x00));
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(kBarrettQuotient),
                                         static_cast<long long>(kBarrettPolynomial));
  // The low 32 bits times the quotient, cut to 32 bits, give the multiple of the polynomial that
  // cancels the low 32 bits of a. The remainder is then in bits 32 to 63, which is why element 1
  // is extracted.
  t = _mm_and_si128(a, mask32);
  t = _mm_clmulepi64_si128(t, barrett, 0x10);
  t = _mm_and_si128(t, mask32);
  t = _mm_clmulepi64_si128(t, barrett, 0x00);
  a = _mm_xor_si128(a, t);
  crcRegister = static_cast<uint32_t>(_mm_extract_epi32(a, 1));

  __m256i total = _mm256_add_epi64(_mm256_add_epi64(s0, s1), _mm256_add_epi64(s2, s3));
  __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
  half = _mm_add_epi64(half, tailSum);
  half = _mm_add_epi64(half, _mm_unpackhi_epi64(half, half));
  *sum += static_cast<uint32_t>(_mm_cvtsi128_si64(half));
  return PlainCrcAndSum(crcRegister, sum, data, length);
}

#endif  // KORVELIN_X86_VECTORS

}  // namespace

// For bits = 32 the loop ends with 0x04C11DB7, which reflects to 0xEDB88320 and shifts to
// 0x1DB710640. The shift makes up for the one-bit offset that a carry-less product of reflected
// operands has.
uint64_t CrcFoldConstant(unsigned bits) {
  // x^bits modulo the polynomial in the normal bit order, one multiplication by x at a time.
  constexpr uint64_t kNormalPolynomial = 0x104C11DB7ull;
  uint64_t remainder = 1;
  for (unsigned step = 0; step < bits; ++step) {
    remainder <<= 1;
    // Keeps the remainder below 2^32: the polynomial's own bit 32 clears the one just shifted in.
    if (remainder & (1ull << 32)) remainder ^= kNormalPolynomial;
  }
  return static_cast<uint64_t>(Reflect32(static_cast<uint32_t>(remainder))) << 1;
}

bool CrcAndSumIsOnePass() {
#if KORVELIN_X86_VECTORS
  static const bool supported = __builtin_cpu_supports("avx2") &&
                                __builtin_cpu_supports("pclmul") &&
                                __builtin_cpu_supports("vpclmulqdq");
  return supported;
#else
  return false;
#endif
}

uint32_t PlainCrcAndSum(uint32_t crcRegister, uint32_t* sum, const unsigned char* data,
                        size_t length) {
  const ByteTable& table = Table();
  uint32_t total = *sum;
  for (size_t k = 0; k < length; ++k) {
    crcRegister = (crcRegister >> 8) ^ table.entries[(crcRegister ^ data[k]) & 0xFFu];
    total += data[k];
  }
  *sum = total;
  return crcRegister;
}

uint32_t UpdateCrcAndSum(uint32_t crcRegister, uint32_t* sum, const unsigned char* data,
                         size_t length) {
#if KORVELIN_X86_VECTORS
  if (length >= 128 && CrcAndSumIsOnePass()) return FusedVector(crcRegister, sum, data, length);
#endif
  *sum = ByteSum(*sum, data, length);
  if (HasHardwareCrc32()) return UpdateHardwareCrc32(crcRegister, data, length);
  // ByteSum has already added these bytes to *sum, so the table loop's own sum goes into a
  // throwaway; passing sum here would count them twice.
  uint32_t ignored = 0;
  return PlainCrcAndSum(crcRegister, &ignored, data, length);
}
