/*
 * Splits a file's checksum work into block-aligned ranges, sums each range on its own and folds
 * the partial results into one. PartStarts gives the offsets, SumPart reads from one of them up to
 * a given end, and JoinParts needs the results in file order, because joined CRCs depend on it.
 */
#include "engine/FileParts.h"

#include <algorithm>

#include "engine/RunProgress.h"
#include "platform/files/WholeFileReader.h"
#include "platform/system/ByteSum.h"
#include "platform/system/CrcAndSum.h"
#include "platform/system/CrcCombine.h"

std::vector<uint64_t> PartStarts(uint64_t size, unsigned readers, uint64_t smallestPart, uint64_t blockSize,
                                 unsigned mostParts) {
  std::vector<uint64_t> starts;
  readers = std::max(1u, readers);
  // Rounded up, so that the readers' shares cover the whole size: 1000 bytes for 3 readers give
  // 334.
  const uint64_t partSize = std::max(smallestPart, (size + readers - 1) / readers);
  const unsigned parts = static_cast<unsigned>(std::min<uint64_t>((size + partSize - 1) / partSize, mostParts));
  if (parts <= 1) return {0};
  const uint64_t step = (size + parts - 1) / parts;
  // With blocks of 128 bytes, a step of 334 becomes 384 and the parts start at 0, 384 and 768.
  // Rounding up can leave fewer parts than planned, so the loop also stops at size.
  const uint64_t aligned = (step + blockSize - 1) / blockSize * blockSize;
  for (uint64_t start = 0; start < size && starts.size() < parts; start += aligned) starts.push_back(start);
  return starts;
}

PartResult SumPart(const WholeFileReader& file, uint64_t begin, uint64_t end, bool crcEnabled, unsigned char* buffer,
                   unsigned long bufferSize, RunProgress& progress, const std::atomic<bool>& dropped) {
  PartResult result;
  uint32_t crcRegister = 0xFFFFFFFFu;
  uint64_t offset = begin;
  while (offset < end && !dropped.load(std::memory_order_relaxed)) {
    const unsigned long want = static_cast<unsigned long>(std::min<uint64_t>(bufferSize, end - offset));
    const long count = file.ReadAt(buffer, want, offset);
    if (count < 0) {
      result.failed = true;
      break;
    }
    if (count == 0) {
      // Cut while it was read.
      result.failed = true;
      result.cut = true;
      break;
    }
    const size_t length = static_cast<size_t>(count);
    if (crcEnabled) {
      crcRegister = UpdateCrcAndSum(crcRegister, &result.sum, buffer, length);
    } else {
      result.sum = ByteSum(result.sum, buffer, length);
    }
    offset += length;
    result.length += length;
    progress.BytesRead(length);
  }
  // Asked again after the loop, because a range left early has sums of only some of its bytes.
  if (dropped.load(std::memory_order_relaxed)) result.failed = true;
  result.crc = ~crcRegister;
  return result;
}

ChecksumResult JoinParts(const std::vector<PartResult>& parts, bool crcEnabled) {
  ChecksumResult joined;
  joined.status = ChecksumStatus::Complete;
  uint32_t crc = 0;  // the CRC-32 of no bytes
  for (const PartResult& piece : parts) {
    if (piece.failed) joined.status = piece.cut ? ChecksumStatus::Unsteady : ChecksumStatus::ReadFailed;
    joined.checksum += piece.sum;
    // Appending a piece takes its length as well as its CRC.
    crc = CombineCrc32(crc, piece.crc, piece.length);
  }
  joined.crc = crcEnabled ? crc : 0;
  return joined;
}
