#include "platform/system/HardwareCrc32.h"

#if defined(KORVELIN_HAVE_ISAL)
#include <isa-l/crc.h>
#endif

bool HasHardwareCrc32() {
#if defined(KORVELIN_HAVE_ISAL)
  return true;
#else
  return false;
#endif
}

uint32_t UpdateHardwareCrc32(uint32_t crcRegister, const unsigned char* data, size_t length) {
#if defined(KORVELIN_HAVE_ISAL)
  // ISA-L takes and returns the complemented value, so the register is its complement.
  return ~crc32_gzip_refl(~crcRegister, data, length);
#else
  (void)data;
  (void)length;
  return crcRegister;
#endif
}
