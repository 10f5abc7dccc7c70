#pragma once

#include "core/ProgramTypes.h"
#include "core/RunCounters.h"

class DirectoryAhead;
struct OwnReads;
class ReaderPool;
class RecordStore;
class ReleaseLater;
class Reporter;
struct FileTable;

/// What the engine works with while it checks paths: where it reports, where the records live,
/// the work areas of the process, the options and the counters of the run.
struct RunContext {
  Reporter& reporter;
  RecordStore& store;
  FileTable& table;
  unsigned char* readBuffer;  ///< kReadBufferSize bytes
  const Settings& settings;
  RunCounters& counters;
  /// The worker threads that read files ahead during the run, or nullptr for the single stream.
  ReaderPool* readers = nullptr;
  /// The directories listed ahead of the run, or nullptr.
  DirectoryAhead* ahead = nullptr;
  /// What the run's thread remembers of its own reads, or nullptr.
  OwnReads* ownReads = nullptr;
  /// Takes what the run's thread is done with, to let it go on a thread of its own, or nullptr.
  ReleaseLater* released = nullptr;
};
