#pragma once

#include <cstdint>

// Types shared by every layer of the program: the process-wide values, the settings flags,
// the result categories and the storage modes.

struct FileTable;
struct RunCounters;

/// Where a run stores its check data.
enum StorageModeValue : int {
  EveryPath = 0,  ///< a check file in every checked directory
  OneFile = 1,    ///< one combined file in the working directory
};

/// The five result lists, in the order of their controls.
enum ResultCategory : int {
  ResultNew = 0,
  ResultDeleted = 1,
  ResultChanged = 2,
  ResultBad = 3,
  ResultErrors = 4,
};

/// Number of result lists.
inline constexpr int kResultCategoryCount = 5;

/// The options kept per profile in the settings file: the five flags, each 0 or 1, and the keys
/// that are read but never written.
struct Settings {
  int crc32 = 0;
  int textout = 0;
  int timeignore = 0;
  int badignore = 0;
  int logfile = 0;
  /// Files read at once (the profile's "readers" key, 1 to 64, read but never written): 0 lets
  /// the run choose, 1 reads one file after another on the run's own thread.
  unsigned readers = 0;
  /// The most memory, in MiB, the listing of one directory may take (the profile's
  /// "listingmemory" key, read but never written); 0: the default, 256 MiB.
  unsigned listingMemoryMiB = 0;
};

/// Capacity of a name buffer, terminator included.
inline constexpr int kNameCapacity = 256;
/// Capacity of a path buffer, terminator included; path texts hold at most 259 characters.
inline constexpr int kPathCapacity = 260;

/// Values that live from start-up to exit.
struct ProcessValues {
  char ProfileName[kNameCapacity] = "KORVELIN";
  int AutoRun = 0;
  char WorkDirectory[kPathCapacity] = "";
  Settings settings;
  unsigned char* ReadBuffer = nullptr;  ///< kReadBufferSize bytes
  FileTable* fileTable = nullptr;
  /// Taken from AutoRun on the idle hook's first call; cleared when the auto-run starts.
  int PendingAutoRun = 0;
  int idleHookCalled = 0;
  /// The program's exit status, set when a run ends (UnattendedExitStatus); 0 until then.
  int exitStatus = 0;
};

/// Size of the checksum read buffer.
inline constexpr unsigned kReadBufferSize = 32768;
