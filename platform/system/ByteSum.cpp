#include "platform/system/ByteSum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint32_t ByteSumPlain(uint32_t sum, const unsigned char* data, size_t length) {
  for (size_t k = 0; k < length; ++k) sum += data[k];
  return sum;
}

#if defined(__SSE2__)

uint32_t ByteSum(uint32_t sum, const unsigned char* data, size_t length) {
  // psadbw against zero adds eight bytes into each 64-bit half; four accumulators keep the
  // adds independent. A 64-bit lane cannot overflow for any file size, and only its low 32 bits
  // matter.
  const __m128i zero = _mm_setzero_si128();
  __m128i total0 = zero;
  __m128i total1 = zero;
  __m128i total2 = zero;
  __m128i total3 = zero;
  size_t k = 0;
  for (; k + 64 <= length; k += 64) {
    const __m128i* block = reinterpret_cast<const __m128i*>(data + k);
    total0 = _mm_add_epi64(total0, _mm_sad_epu8(_mm_loadu_si128(block + 0), zero));
    total1 = _mm_add_epi64(total1, _mm_sad_epu8(_mm_loadu_si128(block + 1), zero));
    total2 = _mm_add_epi64(total2, _mm_sad_epu8(_mm_loadu_si128(block + 2), zero));
    total3 = _mm_add_epi64(total3, _mm_sad_epu8(_mm_loadu_si128(block + 3), zero));
  }
  for (; k + 16 <= length; k += 16) {
    total0 = _mm_add_epi64(total0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k)), zero));
  }
  __m128i total = _mm_add_epi64(_mm_add_epi64(total0, total1), _mm_add_epi64(total2, total3));
  total = _mm_add_epi64(total, _mm_unpackhi_epi64(total, total));
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(total));
  return ByteSumPlain(sum, data + k, length - k);
}

#else

uint32_t ByteSum(uint32_t sum, const unsigned char* data, size_t length) {
  return ByteSumPlain(sum, data, length);
}

#endif
