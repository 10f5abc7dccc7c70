#include "engine/ComputeChecksum.h"

#include <algorithm>
#include <atomic>

#include "core/ProgramTypes.h"
#include "engine/Reporter.h"
#include "platform/files/WholeFileReader.h"
#include "platform/system/ByteSum.h"
#include "platform/system/CrcAndSum.h"

namespace {

// Reads and sums a whole open file in blocks of blockSize bytes, telling progress the bytes read.
// Exactly the bytes the file held when it was opened are read, never more: a file that grows
// while it is read does not keep the read going, and a file that changed in any way while it was
// read is Unsteady, its sums belonging to no state the file ever had. On the run's thread it
// pumps through the reporter after every block; on a worker it gives up as soon as abandon is set.
ChecksumResult SumOpenFile(WholeFileReader& file, bool crcEnabled, unsigned char* readBuffer,
                           unsigned long blockSize, Reporter* reporter, RunProgress* progress,
                           const std::atomic<bool>* abandon, bool keepOpen) {
  ChecksumResult result;
  result.status = ChecksumStatus::Complete;
  const FileVersion opened = file.OpenedVersion();
  uint32_t sum = 0;
  uint32_t crcRegister = 0xFFFFFFFFu;
  uint64_t total = 0;
  while (total < opened.size) {
    const unsigned long want = static_cast<unsigned long>(std::min<uint64_t>(blockSize, opened.size - total));
    const long count = file.Read(readBuffer, want);
    if (count < 0) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
    if (count == 0) {
      // Cut while it was read.
      result.status = ChecksumStatus::Unsteady;
      break;
    }
    // The CRC and the sum take the block in one pass while it is still in the cache.
    const size_t length = static_cast<size_t>(count);
    if (crcEnabled) {
      crcRegister = UpdateCrcAndSum(crcRegister, &sum, readBuffer, length);
    } else {
      sum = ByteSum(sum, readBuffer, length);
    }
    total += length;
    if (progress != nullptr) progress->BytesRead(length);
    if (reporter != nullptr) {
      reporter->Pump();
      if (reporter->StopBySignal()) {
        result.status = ChecksumStatus::Abandoned;
        break;
      }
    } else if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
  }
  if (result.status == ChecksumStatus::Complete) {
    result.steady = file.SteadySinceOpened();
    if (!result.steady) result.status = ChecksumStatus::Unsteady;
  }
  result.uncached = file.FoundUncached();
  result.version = opened;
  if (!keepOpen || result.status != ChecksumStatus::Complete) file.Close();
  result.checksum = sum;
  result.crc = ~crcRegister;
  return result;
}

}  // namespace

ChecksumResult ComputeChecksumOfOpenFile(WholeFileReader& file, bool crcEnabled, unsigned char* readBuffer,
                                         Reporter* reporter) {
  return SumOpenFile(file, crcEnabled, readBuffer, kReadBufferSize, reporter, reporter, nullptr, false);
}

ChecksumResult ComputeChecksumOnWorker(WholeFileReader& file, bool crcEnabled, unsigned char* buffer,
                                       unsigned long bufferSize, RunProgress* progress,
                                       const std::atomic<bool>& abandon, bool keepOpen) {
  return SumOpenFile(file, crcEnabled, buffer, bufferSize, nullptr, progress, &abandon, keepOpen);
}
