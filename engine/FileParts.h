#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/ChecksumResult.h"

class RunProgress;
class WholeFileReader;

/// What reading one part of a file in parts found.
struct PartResult {
  uint32_t sum = 0;
  uint32_t crc = 0;  ///< the standard CRC-32 of the part alone
  uint64_t length = 0;
  bool failed = false;
  bool cut = false;  ///< the file ended before the part did
};

/// Where the parts of a file of size bytes begin when readers read it at once: at most
/// mostParts parts of at least smallestPart bytes, each beginning on a block boundary, so that
/// each reads whole blocks of the cache. One part (0) when splitting is not worth it.
std::vector<uint64_t> PartStarts(uint64_t size, unsigned readers, uint64_t smallestPart, uint64_t blockSize,
                                 unsigned mostParts);

/// Sums bytes [begin, end) of the open file in blocks of bufferSize bytes, telling progress the
/// bytes read; gives up (failed) as soon as dropped is set.
PartResult SumPart(const WholeFileReader& file, uint64_t begin, uint64_t end, bool crcEnabled, unsigned char* buffer,
                   unsigned long bufferSize, RunProgress& progress, const std::atomic<bool>& dropped);

/// The result of a whole file from its parts in file order: the sums add, the CRCs are joined
/// with the standard CRC-combine maths. Complete only when every part is; a part cut short makes
/// the file Unsteady.
ChecksumResult JoinParts(const std::vector<PartResult>& parts, bool crcEnabled);
