#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Descriptors the run keeps for its walk, its stored files and the window, whatever the
/// readers and the look-ahead take.
inline constexpr size_t kDescriptorsKeptForTheRun = 64;

/// The most directories that can wait ahead of the run, listed (each holding a descriptor).
inline constexpr size_t kMostDirectoriesAheadOfTheRun = 256;

/// The most files read at once.
inline constexpr unsigned kMostReaders = 64;

/// The most files read ahead that wait for the run open (each holding a descriptor).
inline constexpr size_t kMostFilesKeptOpen = 4096;

/// The most descriptors the run, its readers, the directories listed ahead and the files kept
/// open ahead hold together (each reader and lister one more for what it reads or lists).
inline constexpr size_t kMostDescriptorsOfTheReading =
    kDescriptorsKeptForTheRun + 2 * size_t{kMostReaders} + 2 * kMostDirectoriesAheadOfTheRun + kMostFilesKeptOpen;

/// How many readers a run uses: a fixed count (the settings file's readers key), or chosen
/// while the run goes on.
struct ReaderPolicy {
  unsigned fixedReaders = 0;  ///< 0: chosen by the run; otherwise exactly this many
  unsigned processors = 1;    ///< usable processors
  bool rotational = false;    ///< the device of the first path reports itself rotational
  uint64_t device = 0;        ///< that device's number
  /// The most readers the files the process may hold open leave room for (each holds one).
  unsigned mostReaders = kMostReaders;
};

/// Whether a run with this policy reads on worker threads at all: a single reader is the plain
/// single stream on the run's own thread.
bool UsesWorkerThreads(const ReaderPolicy& policy);

/// The policy of a run: the readers setting, the usable processors, the files the process may
/// hold open, and the device of the directory firstPath (drive form; may be empty).
ReaderPolicy RunReaderPolicy(unsigned readersSetting, const std::string& firstPath);
