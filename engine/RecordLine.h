#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ProgramTypes.h"
#include "engine/FileRecord.h"
#include "engine/LineReader.h"

class TextFile;

/// The two forms of stored record lines.
enum RecordForm : int {
  CurrentForm = 0,  ///< written and read
  LegacyForm = 1,   ///< files of an older version: read only
};

/// One record as read back from a check file or a combined file section.
struct StoredRecord {
  uint32_t size = 0;
  uint32_t date = 0;
  uint32_t time = 0;
  uint32_t checksum = 0;
  uint32_t crc = 0;
  int crcValid = 0;             ///< the line carried a CRC
  char name[kNameCapacity] = "";  ///< at most 255 characters
};

/// What reading one stored record line gave.
enum class StoredLine {
  Good,     ///< a record
  Bad,      ///< a line that ParseRecordLine calls bad
  Missing,  ///< the file ended before the record count
};

/// Capacity of a field buffer of SplitField: fields hold at most 259 characters.
inline constexpr size_t kFieldCapacity = 260;
/// Capacity of a record line buffer: record lines are read with at most 355 characters.
inline constexpr size_t kRecordLineCapacity = 356;

/// Formats the record line of record in the current form, line end included, into buffer;
/// returns its length (at most capacity - 1; the line is cut to fit).
size_t FormatRecordLine(const FileRecord& record, char* buffer, size_t capacity);

/// Appends the record line of record to file; false when the write failed.
bool WriteRecordLine(TextFile& file, const FileRecord& record);

/// Parses one stored record line of the given form into record; false when the line is bad.
bool ParseRecordLine(const char* line, RecordForm form, StoredRecord* record);

/// Reads the next record line (at most 355 characters) of a check file or section and parses it.
StoredLine ReadStoredRecord(LineReader& file, RecordForm form, StoredRecord* record);

/// Gives record the stored size, date, time, checksum and CRC (with whether it is valid) of
/// stored; the names are left as they are.
void TakeStoredFields(FileRecord& record, const StoredRecord& stored);

/// Splits line at its first tab: the characters before it go to field (cut to fieldCapacity - 1)
/// and the characters after it move to the start of line; without a tab the whole line is the
/// field and line becomes empty.
void SplitField(char* line, char* field, size_t fieldCapacity);

/// Removes a final "\n" from text, when there is one.
void RemoveLineEnd(char* text);
