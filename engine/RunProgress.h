#pragma once

#include <cstdint>

#include "engine/TurnEvent.h"

/// The part of the run's reporter that its worker threads (readers, listers) may use: counting
/// the bytes they read and waking the run's thread when it waits for them. Every call is safe
/// from any thread; nothing else of the reporter is.
class RunProgress {
 public:
  virtual ~RunProgress() = default;

  /// Counts bytes just read for a checksum, those of a file not yet complete included.
  virtual void BytesRead(uint64_t bytes) = 0;
  /// A worker has the result the run's thread waits for: ends the wait running now, or makes the
  /// next one return at once.
  virtual void WakeRunThread();
  /// Waits at most timeoutMs for the default WakeRunThread: for a run's thread without a message
  /// loop of its own.
  void WaitForWake(int timeoutMs) { turn_.Wait(timeoutMs); }

 protected:
  TurnEvent turn_;  // what the default wait of the reporter waits on
};
