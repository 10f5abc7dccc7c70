#pragma once

#include <cstdint>

#include "core/MainDialogState.h"
#include "engine/LineReader.h"
#include "engine/RecordLine.h"

class ReplacementFile;
class TextFile;

/// The first line of every current-form check file and combined file.
inline constexpr const char kCurrentHead[] = "korvelin1.5";
/// The first line of a check file of the older form.
inline constexpr const char kLegacyHead[] = "korvelin.chk";
/// Capacity of the buffer for a head line or a count line: at most 19 characters.
inline constexpr size_t kHeadLineCapacity = 20;

/// A check file opened for reading, positioned at its first record line.
struct CheckFileHead {
  LineReader file;                ///< the open check file
  RecordForm form = CurrentForm;  ///< the form its head line gives
  uint32_t count = 0;  ///< the record count of the head
};

/// Opens path + "KORVELIN.CHK" and reads its head; on failure the message is in the Errors list
/// ("Can't read KORVELIN.CHK - " or "KORVELIN.CHK incorrect - " followed by the path).
bool ReadCheckFileHead(MainDialogState& dialog, const char* path, CheckFileHead& head);

/// What reading one stored record line gave.
enum class StoredLine {
  Good,     ///< a record
  Bad,      ///< a line that ParseRecordLine calls bad
  Missing,  ///< the file ended before the record count
};

/// Reads the next record line (at most 355 characters) of a check file or section and parses it.
StoredLine ReadStoredRecord(LineReader& file, RecordForm form, StoredRecord* record);

/// Adds "KORVELIN bad line %d path %s" for the record of index recordIndex to the Errors list.
void ReportBadLine(MainDialogState& dialog, uint32_t recordIndex, const char* path);

/// Starts the new version of path's check file under the temporary "KORVELIN.CHK.TMP" in the
/// same directory; on failure adds "Can't write to KORVELIN.CHK - " + path to the Errors list.
bool BeginCheckFile(MainDialogState& dialog, ReplacementFile& file, const char* path);

/// Writes the head of a current-form check file holding count records.
bool WriteCheckFileHead(TextFile& file, uint32_t count);

/// Puts the written check file in place of the old one. When any write failed, or the file
/// cannot be put in place, the old check file stays as it was, the temporary is removed and
/// "Can't write to KORVELIN.CHK - " + path goes to the Errors list. While a batch is open the
/// file waits in it (see BeginCheckFileBatch) and a failure is reported when the batch commits.
bool CommitCheckFile(MainDialogState& dialog, ReplacementFile& file, const char* path);

/// Starts collecting written check files, so that a run syncs the disk about once a second
/// rather than once per directory. Each check file still goes from its old version to its new
/// one in one rename, and only after its data is on the disk.
void BeginCheckFileBatch();
/// Puts every waiting check file in place, reporting each that fails.
void CommitCheckFileBatch(MainDialogState& dialog);
/// Commits the batch first when path's check file is waiting in it, so that a directory checked
/// twice in one run reads its newest data.
void CommitCheckFileBatchFor(MainDialogState& dialog, const char* path);
/// Commits what is waiting and stops collecting.
void EndCheckFileBatch(MainDialogState& dialog);
