#pragma once

#include <atomic>

#include "engine/ChecksumResult.h"

class Reporter;
class RunProgress;
class WholeFileReader;

/// Reads a file already open in blocks of kReadBufferSize bytes into readBuffer and sums its
/// bytes, with the CRC-32 as well when crcEnabled. With a reporter, tells it the bytes of every
/// block read, pumps once after every block and abandons the file when a signal has stopped the
/// run. Exactly the bytes of the size it had when it was
/// opened are read; a file that changed in any way while it was read (its status at the end is
/// not the one at the opening, or it ended early) is Unsteady.
ChecksumResult ComputeChecksumOfOpenFile(WholeFileReader& file, bool crcEnabled, unsigned char* readBuffer,
                                         Reporter* reporter);

/// ComputeChecksumOfOpenFile on a worker thread: blocks of bufferSize bytes, no pump, and a read
/// that gives up (ReadFailed) as soon as abandon is set. The bytes read are told to progress
/// (may be nullptr). keepOpen: the file stays open after a complete, steady read, for a later
/// look at it.
ChecksumResult ComputeChecksumOnWorker(WholeFileReader& file, bool crcEnabled, unsigned char* buffer,
                                       unsigned long bufferSize, RunProgress* progress,
                                       const std::atomic<bool>& abandon, bool keepOpen = false);
