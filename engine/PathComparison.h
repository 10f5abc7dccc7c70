#pragma once

#include "core/MainDialogState.h"
#include "engine/FileRecord.h"
#include "engine/ReadDirectory.h"
#include "engine/RecordLine.h"
#include "engine/RunCounters.h"

class TextFile;
struct CombinedFileReader;

/// What the classification of a file with a stored record found.
enum class PairFinding {
  Correct,          ///< no difference
  ChangedTime,      ///< date or time differ: Changed, full path
  ChangedSize,      ///< same time, size differs: Changed, "L!:" + full path
  BadChecksum,      ///< same time and size, checksum differs: Bad, full path
  BadCrc,           ///< same time, size and checksum, CRC differs: Bad, "C!:" + full path
};

/// Classifies the file in slot (its checksum and CRC computed) against its stored record under
/// settings, and leaves in slot the values to write back. Sets *rewriteNeeded when the path's
/// stored data must be written again.
PairFinding ClassifyMatchedPair(FileRecord& slot, const StoredRecord& stored, const Settings& settings,
                                bool* rewriteNeeded);

/// Records a path that has no stored data: checksums every file of the path's FileTable slots and
/// writes them as fresh records, to the path's check file in EveryPath mode, or as a section of
/// combinedTemporary in OneFile mode. Called only when scan.entryCount > 0.
void RecordNewPath(MainDialogState& dialog, RunCounters& counters, const char* path, const DirectoryScan& scan,
                   TextFile* combinedTemporary);

/// Compares a path with its stored data, reports every finding, counts it and writes the path's
/// records back when needed. EveryPath mode reads the path's check file (combined and
/// combinedTemporary are unused); OneFile mode reads the section in hand of combined and writes
/// to combinedTemporary. hidden tells that the check file exists but was not taken. Returns
/// whether StopRequested was found set; then nothing is written or deleted for the path.
bool CompareOldPath(MainDialogState& dialog, RunCounters& counters, const char* path, const DirectoryScan& scan,
                    int hidden, CombinedFileReader* combined, TextFile* combinedTemporary);
