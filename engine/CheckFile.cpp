#include "engine/CheckFile.h"

#include <cstdio>
#include <string>

#include "engine/FieldScan.h"
#include "engine/ReadDirectory.h"
#include <unordered_set>
#include <vector>

#include "platform/files/AtomicReplace.h"
#include "platform/files/TextFile.h"
#include "platform/system/SystemTime.h"
#include "report/ResultLists.h"

namespace {

// Waiting check files are put in place at least this often, and before so many pile up.
constexpr uint32_t kBatchMilliseconds = 1000;
constexpr size_t kBatchLimit = 2000;

struct CheckFileBatch {
  bool open = false;
  uint32_t startTick = 0;
  ReplacementBatch files;
  std::vector<std::string> paths;  // the checked path of each waiting file, for messages
  std::unordered_set<std::string> waiting;  // the same paths, to look up
};

CheckFileBatch& Batch() {
  static CheckFileBatch batch;
  return batch;
}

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
  CheckFileBatch& batch = Batch();
  if (file.File().HadError()) {
    file.Abandon();
  } else if (batch.open) {
    PreparedReplacement prepared;
    if (file.Prepare(&prepared)) {
      if (batch.files.Size() == 0) batch.startTick = GetTickCount();
      batch.files.Add(std::move(prepared));
      batch.paths.emplace_back(path);
      batch.waiting.emplace(path);
      if (batch.files.Size() >= kBatchLimit ||
          GetTickCount() - batch.startTick >= kBatchMilliseconds) {
        CommitCheckFileBatch(dialog);
      }
      return true;
    }
  } else if (file.Commit()) {
    return true;
  }
  ReportPath(dialog, "Can't write to KORVELIN.CHK - ", path);
  return false;
}

void BeginCheckFileBatch() { Batch().open = true; }

void CommitCheckFileBatch(MainDialogState& dialog) {
  CheckFileBatch& batch = Batch();
  if (batch.files.Size() == 0) return;
  std::vector<std::string> paths = std::move(batch.paths);
  batch.paths.clear();
  batch.waiting.clear();
  for (size_t failed : batch.files.CommitAll()) {
    ReportPath(dialog, "Can't write to KORVELIN.CHK - ", paths[failed].c_str());
  }
}

void CommitCheckFileBatchFor(MainDialogState& dialog, const char* path) {
  if (Batch().waiting.count(path) != 0) CommitCheckFileBatch(dialog);
}

void EndCheckFileBatch(MainDialogState& dialog) {
  CommitCheckFileBatch(dialog);
  Batch().open = false;
}
