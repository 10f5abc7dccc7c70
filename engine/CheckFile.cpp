#include "engine/CheckFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/RunCounters.h"
#include "engine/FieldScan.h"
#include "engine/ReadDirectory.h"
#include "engine/Reporter.h"
#include "platform/files/PathWalk.h"
#include "platform/files/TextFile.h"
#include "platform/system/OpenFileLimit.h"
#include "platform/system/SystemTime.h"

namespace {

// Waiting check files are put in place at least this often, and before so many pile up.
constexpr uint32_t kBatchMilliseconds = 1000;
constexpr size_t kBatchLimit = 2000;

constexpr char kCannotWrite[] = "Can't write to KORVELIN.CHK - ";

void ReportPath(Reporter& reporter, const char* message, const char* path) {
  ReportJoined(reporter, ResultErrors, message, path, "");
}

bool IsHead(const char* line, const char* head) {
  const std::string expected = std::string(head) + "\n";
  return expected == line;
}

}  // namespace

bool ReadCheckFileHead(Reporter& reporter, const char* path, CheckFileHead& head) {
  return ReadCheckFileHead(reporter, path, nullptr, head);
}

std::string CheckFileNameIn(const DirectoryHandle& directory) { return FindNameIn(directory, kCheckFileName); }

namespace {
// Reads the head of the check file open in head.
bool ReadOpenHead(Reporter& reporter, const char* path, CheckFileHead& head) {
  char line[kHeadLineCapacity];
  if (!head.file.ReadLine(line, sizeof line)) line[0] = '\0';
  if (IsHead(line, kCurrentHead)) {
    head.form = CurrentForm;
  } else if (IsHead(line, kLegacyHead)) {
    head.form = LegacyForm;
  } else {
    ReportPath(reporter, "KORVELIN.CHK incorrect - ", path);
    head.file.Close();
    return false;
  }
  if (!head.file.ReadLine(line, sizeof line)) line[0] = '\0';
  head.count = LeadingNumber(line);
  return true;
}
}  // namespace

bool ReadCheckFileHead(Reporter& reporter, const char* path, const Directory& directory, CheckFileHead& head) {
  const std::string filePath = std::string(path) + kCheckFileName;
  const std::string name = directory ? CheckFileNameIn(*directory) : std::string();
  const bool opened = directory ? !name.empty() && head.file.OpenAt(*directory, name.c_str())
                                : head.file.Open(filePath.c_str());
  if (!opened) {
    ReportPath(reporter, "Can't read KORVELIN.CHK - ", path);
    return false;
  }
  return ReadOpenHead(reporter, path, head);
}

bool ReadListedCheckFileHead(Reporter& reporter, const char* path, const Directory& directory,
                             const std::string& listedName, const FileIdentity& identity, CheckFileHead& head) {
  if (!directory || listedName.empty() || !head.file.OpenListedAt(*directory, listedName.c_str(), identity)) {
    return ReadCheckFileHead(reporter, path, directory, head);
  }
  return ReadOpenHead(reporter, path, head);
}


void ReportBadLine(Reporter& reporter, uint32_t recordIndex, const char* path) {
  // The line number is printed as the 32-bit program's int.
  const std::string text = "KORVELIN bad line " + std::to_string(static_cast<int32_t>(recordIndex + 3u)) + " path " + path;
  reporter.Report(ResultErrors, text.c_str(), nullptr);
}

void BadLines::Line(uint32_t recordIndex) {
  if (Full()) {
    ++more_;
    return;
  }
  ReportBadLine(reporter_, recordIndex, path_);
  ++told_;
}

void BadLines::Finish() {
  if (more_ == 0) return;
  const std::string text = "KORVELIN " + std::to_string(more_) + " more bad lines path " + path_;
  more_ = 0;
  reporter_.Report(ResultErrors, text.c_str(), nullptr);
}

bool BeginCheckFile(Reporter& reporter, ReplacementFile& file, const char* path) {
  return BeginCheckFile(reporter, file, path, nullptr);
}

bool BeginCheckFile(Reporter& reporter, ReplacementFile& file, const char* path, const Directory& directory) {
  const std::string filePath = std::string(path) + kCheckFileName;
  const std::string name = directory ? CheckFileNameIn(*directory) : std::string();
  const bool begun = directory ? !name.empty() && file.BeginAt(directory, name.c_str()) : file.Begin(filePath.c_str());
  if (begun) return true;
  ReportPath(reporter, kCannotWrite, path);
  return false;
}

bool WriteCheckFileHead(TextFile& file, uint32_t count) {
  return file.Printf("%s\n\t%u\n", kCurrentHead, count);
}

void TakeBackCounts(const NewPathCounts& counts) {
  if (counts.counters == nullptr) return;
  counts.counters->added -= counts.files;
  counts.counters->current -= counts.files;
  counts.counters->bytesChecked -= counts.bytes;
}

bool CommitCheckFile(Reporter& reporter, ReplacementFile& file, const char* path, CheckFileBatch* batch,
                     const NewPathCounts* newPath) {
  if (file.File().HadError()) {
    file.Abandon();
  } else if (batch != nullptr && batch->IsOpen()) {
    PreparedReplacement prepared;
    if (file.Prepare(&prepared)) {
      batch->Add(reporter, std::move(prepared), path, newPath);
      return true;
    }
  } else if (file.Commit()) {
    return true;
  }
  ReportPath(reporter, kCannotWrite, path);
  if (newPath != nullptr) TakeBackCounts(*newPath);
  return false;
}

void CheckFileBatch::Begin() {
  open_ = true;
  // A waiting file is held open until it is put in place: the batch holds at most an eighth of
  // the descriptors the process may open.
  limit_ = std::max<size_t>(1, std::min(kBatchLimit, OpenFileLimit() / 8));
}

void CheckFileBatch::Add(Reporter& reporter, PreparedReplacement prepared, const char* path,
                         const NewPathCounts* newPath) {
  if (files_.Size() == 0) startTick_ = GetTickCount();
  files_.Add(std::move(prepared));
  paths_.emplace_back(path);
  counts_.push_back(newPath != nullptr ? *newPath : NewPathCounts{});
  waiting_.emplace(path);
  if (files_.Size() >= limit_ || GetTickCount() - startTick_ >= kBatchMilliseconds) Commit(reporter);
}

void CheckFileBatch::Commit(Reporter& reporter) {
  if (files_.Size() == 0) return;
  std::vector<std::string> paths = std::move(paths_);
  std::vector<NewPathCounts> counts = std::move(counts_);
  paths_.clear();
  counts_.clear();
  waiting_.clear();
  for (size_t failed : files_.CommitAll()) {
    ReportPath(reporter, kCannotWrite, paths[failed].c_str());
    TakeBackCounts(counts[failed]);
  }
}

void CheckFileBatch::CommitFor(Reporter& reporter, const char* path) {
  if (waiting_.count(path) != 0) Commit(reporter);
}

void CheckFileBatch::End(Reporter& reporter) {
  Commit(reporter);
  open_ = false;
}
