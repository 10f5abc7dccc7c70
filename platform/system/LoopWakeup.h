#pragma once

// How the message loop learns of things that happen outside it: other threads that have work
// for it, and the signals that ask the program to stop (SIGTERM, SIGINT, SIGHUP).

/// Blocks the stop signals in the calling thread, so in every thread it starts later, and
/// ignores SIGXFSZ, so that a write beyond the file-size limit fails (EFBIG) instead of ending
/// the program. Called first thing in the process entry, before any thread exists. The stop
/// signals then reach the program only through a LoopWakeup.
void PrepareProcessSignals();

/// The stop signals that a loop turn found.
struct ReceivedSignals {
  int count = 0;   ///< how many arrived since the last turn
  int signal = 0;  ///< the last of them
};

/// One descriptor that becomes readable when Wake is called or a stop signal is pending: the
/// message loop waits on it beside its input and drains it at every turn.
class LoopWakeup {
 public:
  LoopWakeup();
  ~LoopWakeup();
  LoopWakeup(const LoopWakeup&) = delete;
  LoopWakeup& operator=(const LoopWakeup&) = delete;

  /// The descriptor to wait on; -1 when it could not be made.
  int Descriptor() const { return poll_; }
  /// Makes the descriptor readable. Safe from any thread and from a signal handler.
  void Wake();
  /// Waits until the descriptor is readable or timeoutMs pass; answers whether it is readable.
  /// Without a descriptor it only sleeps.
  bool Wait(int timeoutMs) const;
  /// Clears the wake-ups and takes the stop signals pending; never waits.
  ReceivedSignals Drain();

 private:
  int poll_ = -1;
  int event_ = -1;
  int signals_ = -1;
};

/// Sends a signal to the program itself (test hooks use it to stop a run at a chosen step).
void RaiseSignal(int signal);
