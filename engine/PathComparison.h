#pragma once

#include "core/ProgramTypes.h"
#include "engine/FileRecord.h"
#include "engine/ReadDirectory.h"
#include "engine/RecordLine.h"
#include "engine/RecordStore.h"
#include "engine/RunContext.h"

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
/// writes them as fresh records through the run's store. Called only when scan.entryCount > 0.
void RecordNewPath(const RunContext& run, const char* path, const DirectoryScan& scan);

/// Compares a path with its stored data (opened through the run's store), reports every
/// finding, counts it and writes the path's records back when the store wants them. state is
/// what the store found for the path. Returns whether a stop was found requested; then nothing
/// is written or deleted for the path.
bool CompareOldPath(const RunContext& run, const char* path, const DirectoryScan& scan, const PathStoredData& state);
