/*
 * Reads a combined file forward, section by section, and writes sections in the current form to
 * its replacement. The first line settles the form: if it equals kCurrentHead, each section head
 * carries its record count; otherwise the line is itself a path and the count stands on the next
 * line. After ReadSectionHead, the section's body must be consumed once, by SkipSection, by
 * CopySection, or by TakeUpSection and reading that many record lines, or the next head is read
 * from the wrong place.
 */
#include "engine/CombinedFile.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/FieldScan.h"
#include "engine/ReadDirectory.h"
#include "engine/RecordLine.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/TextFile.h"

namespace {

bool IsWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void CloseReader(CombinedFileReader& reader) {
  reader.file.Close();
  reader.open = 0;
}

// The count line of a section in the older form.
uint32_t ReadCountLine(LineReader& file) {
  char line[kHeadLineCapacity];
  // A missing count line gives 0, so the section counts as empty.
  if (!file.ReadLine(line, sizeof line)) return 0;
  return LeadingNumber(line);
}

// Reads the section count of a current-form head as "\t%lu" would: white space, also line ends,
// then an optional sign and digits modulo 2^32. False when no digits come.
bool ReadSectionCount(LineReader& file, uint32_t* count) {
  while (IsWhiteSpace(file.Peek())) file.Get();
  bool negative = false;
  if (file.Peek() == '+' || file.Peek() == '-') negative = file.Get() == '-';
  uint32_t value = 0;
  bool digits = false;
  while (file.Peek() >= '0' && file.Peek() <= '9') {
    // Unsigned arithmetic wraps: 4294967297 gives 1, and "-1" ends as 4294967295.
    value = value * 10u + static_cast<uint32_t>(file.Get() - '0');
    digits = true;
  }
  if (!digits) return false;
  *count = negative ? 0u - value : value;
  return true;
}

}  // namespace

bool OpenCombinedFile(CombinedFileReader& reader, const char* filePath) {
  if (!reader.file.Open(filePath)) {
    reader.open = 0;
    return false;
  }
  reader.open = 1;
  reader.legacy = 1;
  reader.sectionPending = 1;
  return true;
}

void ReadSectionHead(CombinedFileReader& reader) {
  if (!reader.open) return;
  if (reader.legacy) {
    if (!reader.file.ReadLine(reader.sectionPath, sizeof reader.sectionPath)) {
      CloseReader(reader);
      return;
    }
    RemoveLineEnd(reader.sectionPath);
    if (std::strcmp(reader.sectionPath, kCurrentHead) != 0) {
      reader.sectionPending = 0;
      return;
    }
    // The form line is no section, so control falls through to read the first section's head.
    reader.legacy = 0;
  }
  // For "\t12\tC:\DATA" the count reader skips the first tab and takes 12, Get takes the second
  // tab, and the rest of the line is the path.
  if (!ReadSectionCount(reader.file, &reader.sectionCount) || reader.file.Get() != '\t' ||
      !reader.file.ReadLine(reader.sectionPath, sizeof reader.sectionPath)) {
    CloseReader(reader);
    return;
  }
  RemoveLineEnd(reader.sectionPath);
  reader.sectionPending = 0;
}

void SkipSection(CombinedFileReader& reader) {
  const uint32_t count = TakeUpSection(reader);
  char line[kRecordLineCapacity];
  for (uint32_t k = 0; k < count; ++k) {
    if (!reader.file.ReadLine(line, sizeof line)) break;
  }
}

// In the older form this consumes the count line, so a second call for the same section would take
// a record line for the count.
uint32_t TakeUpSection(CombinedFileReader& reader) {
  return reader.legacy ? ReadCountLine(reader.file) : reader.sectionCount;
}

bool CopySection(Reporter& reporter, CombinedFileReader& reader, TextFile& temporary) {
  const std::string path = reader.sectionPath;
  const RecordForm form = reader.legacy ? LegacyForm : CurrentForm;
  const uint32_t count = TakeUpSection(reader);
  // Records are gathered before anything is written because the head must give the number kept: of
  // 5 lines with one bad, it says 4.
  std::vector<FileRecord> records;
  StoredRecord stored;
  BadLines badLines(reporter, path.c_str());
  for (uint32_t k = 0; k < count; ++k) {
    const StoredLine line = ReadStoredRecord(reader.file, form, &stored);
    // When the lines run out before the count is reached, the records read so far are still
    // written.
    if (line == StoredLine::Missing) break;
    if (line == StoredLine::Bad) {
      badLines.Line(k);
      continue;
    }
    FileRecord& record = records.emplace_back();
    TakeStoredFields(record, stored);
    record.name = stored.name;
  }
  bool written = WriteSectionHead(temporary, static_cast<uint32_t>(records.size()), path.c_str());
  // The write stands before && so that the remaining records are still attempted after a failure,
  // while the result stays false.
  for (const FileRecord& record : records) written = WriteRecordLine(temporary, record) && written;
  return written;
}

bool BeginCombinedTemporary(ReplacementFile& file, const char* workDirectory, const char* fileName) {
  // The names are joined as they are, so workDirectory must end with its separator.
  const std::string target = std::string(workDirectory) + fileName;
  if (!file.BeginNamed(target.c_str(), kCombinedTemporaryName)) return false;
  if (file.File().Printf("%s\n", kCurrentHead)) return true;
  file.Abandon();
  return false;
}

bool WriteSectionHead(TextFile& file, uint32_t count, const char* path) {
  return file.Printf("\t%u\t%s\n", count, path);
}
