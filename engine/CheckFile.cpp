#include "engine/CheckFile.h"

#include <cstdio>
#include <string>

#include "engine/FieldScan.h"
#include "engine/ReadDirectory.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/TextFile.h"
#include "report/ResultLists.h"

namespace {

void ReportPath(MainDialogState& dialog, const char* message, const char* path) {
  std::string text = message;
  text += path;
  AddResultEntry(dialog, ResultErrors, text.c_str());
}

bool IsHead(const char* line, const char* head) {
  const std::string expected = std::string(head) + "\n";
  return expected == line;
}

}  // namespace

bool ReadCheckFileHead(MainDialogState& dialog, const char* path, CheckFileHead& head) {
  const std::string filePath = std::string(path) + kCheckFileName;
  if (!head.file.Open(filePath.c_str())) {
    ReportPath(dialog, "Can't read KORVELIN.CHK - ", path);
    return false;
  }
  char line[kHeadLineCapacity];
  if (!head.file.ReadLine(line, sizeof line)) line[0] = '\0';
  if (IsHead(line, kCurrentHead)) {
    head.form = CurrentForm;
  } else if (IsHead(line, kLegacyHead)) {
    head.form = LegacyForm;
  } else {
    ReportPath(dialog, "KORVELIN.CHK incorrect - ", path);
    head.file.Close();
    return false;
  }
  if (!head.file.ReadLine(line, sizeof line)) line[0] = '\0';
  head.count = LeadingNumber(line);
  return true;
}

StoredLine ReadStoredRecord(LineReader& file, RecordForm form, StoredRecord* record) {
  char line[kRecordLineCapacity];
  if (!file.ReadLine(line, sizeof line)) return StoredLine::Missing;
  return ParseRecordLine(line, form, record) ? StoredLine::Good : StoredLine::Bad;
}

void ReportBadLine(MainDialogState& dialog, uint32_t recordIndex, const char* path) {
  // The line number is printed as the 32-bit program's int.
  const std::string text = "KORVELIN bad line " + std::to_string(static_cast<int32_t>(recordIndex + 3u)) + " path " + path;
  AddResultEntry(dialog, ResultErrors, text.c_str());
}

bool BeginCheckFile(MainDialogState& dialog, ReplacementFile& file, const char* path) {
  const std::string filePath = std::string(path) + kCheckFileName;
  if (file.Begin(filePath.c_str(), kCheckFileTemporaryName)) return true;
  ReportPath(dialog, "Can't write to KORVELIN.CHK - ", path);
  return false;
}

bool WriteCheckFileHead(TextFile& file, uint32_t count) {
  return file.Printf("%s\n\t%u\n", kCurrentHead, count);
}

bool CommitCheckFile(MainDialogState& dialog, ReplacementFile& file, const char* path) {
  if (file.File().HadError()) {
    file.Abandon();
  } else if (file.Commit()) {
    return true;
  }
  ReportPath(dialog, "Can't write to KORVELIN.CHK - ", path);
  return false;
}
