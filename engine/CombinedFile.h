#pragma once

#include <cstdint>

#include "core/ProgramTypes.h"
#include "engine/LineReader.h"

class ReplacementFile;
class Reporter;
class TextFile;

/// The state of reading the old combined file during a one-file run.
struct CombinedFileReader {
  LineReader file;         ///< the old combined file, read strictly forward
  int open = 0;            ///< the file is open and a section is in hand
  int legacy = 1;          ///< the file is read in the older form until its first line proves otherwise
  int sectionPending = 0;  ///< the next section head must be read before the section in hand is used
  char sectionPath[kPathCapacity] = "";  ///< path of the section in hand, line end removed
  uint32_t sectionCount = 0;  ///< record count of the section in hand (current form only)
};

/// Opens the old combined file (a drive-form path) for reading. Sets open, legacy and
/// sectionPending when it opens; otherwise clears open and reports nothing.
bool OpenCombinedFile(CombinedFileReader& reader, const char* filePath);

/// Reads the next section head into the reader; at the end of the file, or when a head cannot be
/// read, closes the file and clears open.
void ReadSectionHead(CombinedFileReader& reader);

/// Reads past the record lines of the section in hand.
void SkipSection(CombinedFileReader& reader);

/// Takes up the section in hand for comparison: returns its record count (in the older form
/// read from the line that follows the head); the record lines follow.
uint32_t TakeUpSection(CombinedFileReader& reader);

/// Writes the section in hand to temporary as it is, for a path whose directory cannot be read:
/// its head and its records in the current form. A bad record line is reported as the
/// comparison reports it and dropped; false when a write failed.
bool CopySection(Reporter& reporter, CombinedFileReader& reader, TextFile& temporary);

/// Starts the temporary combined file "KORVELIN.TMP" in workDirectory as the new version of the
/// combined file fileName there, and writes its first line; false when it cannot be created.
/// Committing the replacement puts it in place; abandoning it removes it.
bool BeginCombinedTemporary(ReplacementFile& file, const char* workDirectory, const char* fileName);

/// Writes a section head "\t%d\t%s\n" for count records of path.
bool WriteSectionHead(TextFile& file, uint32_t count, const char* path);
