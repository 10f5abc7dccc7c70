#include "engine/ComputeChecksum.h"

#include "core/ProgramTypes.h"
#include "engine/Reporter.h"
#include "platform/system/ByteSum.h"
#include "platform/system/CrcAndSum.h"
#include "platform/files/PathMapping.h"
#include "platform/files/WholeFileReader.h"

namespace {
// Whether the last file checksummed had to come from the disk, in this directory or the one
// before: read-ahead is worth its cost only then.
bool readingFromDisk = false;
}  // namespace

ChecksumResult ComputeChecksumOfOpenFile(WholeFileReader& file, int crcEnabled, unsigned char* readBuffer,
                                         const uint32_t* listedSize, Reporter* reporter) {
  ChecksumResult result;
  result.status = ChecksumStatus::Complete;
  uint32_t sum = 0;
  uint32_t crcRegister = 0xFFFFFFFFu;
  uint64_t total = 0;
  for (;;) {
    const long count = file.Read(readBuffer, kReadBufferSize);
    if (count < 0) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
    if (count == 0) break;
    // The CRC and the sum take the block in one pass while it is still in the cache.
    const size_t length = static_cast<size_t>(count);
    if (crcEnabled) {
      crcRegister = UpdateCrcAndSum(crcRegister, &sum, readBuffer, length);
    } else {
      sum = ByteSum(sum, readBuffer, length);
    }
    total += length;
    if (reporter != nullptr) {
      reporter->Pump();
      if (reporter->StopBySignal()) {
        result.status = ChecksumStatus::Abandoned;
        break;
      }
    }
    // A short block ends the file, unless it stops before the listed size: then a read may have
    // failed after part of the block, and the next read tells.
    if (length < kReadBufferSize && listedSize != nullptr && static_cast<uint32_t>(total) == *listedSize) break;
    // Reading past the listed size: a device that never ends may have taken the file's place.
    if (listedSize != nullptr && total > *listedSize && !file.ConfirmRegularFile()) {
      result.status = ChecksumStatus::ReadFailed;
      break;
    }
  }
  // A file that ends elsewhere than its listing said may be a pipe put in its place.
  if (result.status == ChecksumStatus::Complete && listedSize != nullptr &&
      static_cast<uint32_t>(total) != *listedSize && !file.ConfirmRegularFile()) {
    result.status = ChecksumStatus::ReadFailed;
  }
  result.uncached = file.FoundUncached();
  file.Close();
  result.checksum = sum;
  result.crc = ~crcRegister;
  return result;
}

ChecksumResult ComputeChecksum(const char* filePath, int crcEnabled, unsigned char* readBuffer,
                               Reporter* reporter) {
  WholeFileReader file;
  if (!file.Open(filePath)) return ChecksumResult();
  return ComputeChecksumOfOpenFile(file, crcEnabled, readBuffer, nullptr, reporter);
}

DirectoryFiles::DirectoryFiles(const char* path) : drivePath_(path) {
  std::string realPath;
  if (MapToRealPath(path, &realPath)) directory_.Open(realPath);
}

ChecksumResult DirectoryFiles::Checksum(const FileRecord& slot, int crcEnabled, unsigned char* readBuffer,
                                        Reporter* reporter) const {
  WholeFileReader file;
  bool opened = false;
  if (next_.IsOpen() && nextName_ == slot.listedName) {
    file.Swap(next_);
    nextName_.clear();
    opened = true;
  } else {
    opened = OpenSlot(file, slot);
  }
  if (!opened) return ChecksumResult();
  const ChecksumResult result = ComputeChecksumOfOpenFile(file, crcEnabled, readBuffer, &slot.size, reporter);
  readingFromDisk = result.uncached;
  return result;
}

bool DirectoryFiles::OpenSlot(WholeFileReader& file, const FileRecord& slot) const {
  if (!directory_.IsOpen()) return file.Open((drivePath_ + slot.listedName).c_str());
  // A plain file just listed needs no status read now; one reached through a link does.
  return slot.throughLink ? file.OpenIn(directory_, slot.listedName, slot.size)
                          : file.OpenListedFileIn(directory_, slot.listedName, slot.size);
}

void DirectoryFiles::ReadAhead(const FileRecord& slot) const {
  if (!readingFromDisk || !directory_.IsOpen() || nextName_ == slot.listedName) return;
  nextName_ = slot.listedName;
  if (OpenSlot(next_, slot)) next_.ReadAheadWhole();
}
