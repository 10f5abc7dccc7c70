#include "engine/ComputeChecksum.h"

#include "core/ProgramTypes.h"
#include "engine/ByteSum.h"
#include "engine/Crc32.h"
#include "platform/files/WholeFileReader.h"
#include "platform/ui/Application.h"

ChecksumResult ComputeChecksum(const char* filePath, int crcEnabled, unsigned char* readBuffer) {
  ChecksumResult result;
  uint32_t sum = 0;
  uint32_t crcRegister = 0xFFFFFFFFu;
  WholeFileReader file;
  if (!file.Open(filePath)) {
    result.status = ChecksumStatus::CannotOpen;
    return result;
  }
  result.status = ChecksumStatus::Complete;
  for (;;) {
    const long count = file.Read(readBuffer, kReadBufferSize);
    if (count < 0) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
    if (count == 0) break;
    // Both passes run over the block while it is still in the cache.
    const size_t length = static_cast<size_t>(count);
    if (crcEnabled) crcRegister = UpdateCrc(crcRegister, readBuffer, length);
    sum = ByteSum(sum, readBuffer, length);
    PumpWaitingMessages();
    // A short block normally ends the file; reading on tells that apart from a read that failed
    // after part of the block.
  }
  file.Close();
  result.checksum = sum;
  result.crc = ~crcRegister;
  return result;
}
