/*
 * Reads, builds and puts in place the check file that stores a checked directory's records.
 * Reading opens the file by path, through a directory handle or from an already read descriptor,
 * and then takes one common route through the two head lines, which settle the form and the record
 * count. Writing fills a ReplacementFile, which CommitCheckFile either commits at once or prepares
 * and hands to an open CheckFileBatch. The batch collects prepared files until enough wait or the
 * first has waited a second, commits them together, and only then reports failures and takes back
 * the counts of new paths.
 */
#include "engine/CheckFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/RunCounters.h"
#include "engine/FieldScan.h"
#include "engine/FileTable.h"
#include "engine/ReadDirectory.h"
#include "engine/ReaderPolicy.h"
#include "engine/Reporter.h"
#include "platform/files/PathWalk.h"
#include "platform/files/TextFile.h"
#include "platform/system/OpenFileLimit.h"
#include "platform/system/SystemTime.h"

namespace {

// Waiting check files are put in place at least this often, and before so many pile up.
constexpr uint32_t kBatchMilliseconds = 1000;
constexpr size_t kBatchLimit = 8000;

constexpr char kCannotWrite[] = "Can't write to KORVELIN.CHK - ";
// The head of a current-form check file: its form, then its record count.
constexpr char kHeadFormat[] = "%s\n\t%u\n";

void ReportPath(Reporter& reporter, const char* message, const char* path) {
  ReportJoined(reporter, ResultErrors, message, path, "");
}

// The newline is part of the comparison, so a head that was cut off before its line end, or that
// has anything after it on the line, does not match.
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
  // A failed read leaves an empty line, which matches neither head, so an empty file is reported
  // as incorrect.
  if (!head.file.ReadLine(line, sizeof line)) line[0] = '\0';
  if (IsHead(line, kCurrentHead)) {
    head.form = CurrentForm;
  } else if (IsHead(line, kLegacyHead)) {
    head.form = LegacyForm;
  } else {
    ReportPath(reporter, "KORVELIN.CHK incorrect - ", path);
    // Closed here so that a caller who gets false is not left with an open file in head.
    head.file.Close();
    return false;
  }
  // A missing count line is not an error at this point: the count is then whatever LeadingNumber
  // makes of an empty text.
  if (!head.file.ReadLine(line, sizeof line)) line[0] = '\0';
  head.count = LeadingNumber(line);
  return true;
}
}  // namespace

// The file name is appended to path without a separator, so path must already end in one. With a
// directory handle the name is looked up first, and an empty result counts as a file that can't be
// opened.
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
  // A failed open by the listed name is not reported: the ordinary lookup gets a second try, and
  // only its failure reaches the user.
  if (!directory || listedName.empty() || !head.file.OpenListedAt(*directory, listedName.c_str(), identity)) {
    return ReadCheckFileHead(reporter, path, directory, head);
  }
  return ReadOpenHead(reporter, path, head);
}

bool ReadKeptCheckFileHead(Reporter& reporter, const char* path, int fd, const std::string& bytes, CheckFileHead& head) {
  if (!head.file.AdoptRead(fd, bytes)) {
    ReportPath(reporter, "Can't read KORVELIN.CHK - ", path);
    return false;
  }
  return ReadOpenHead(reporter, path, head);
}

void ReportBadLine(Reporter& reporter, uint32_t recordIndex, const char* path) {
  // The line number is printed as the 32-bit program's int.
  const std::string text = "KORVELIN bad line " + std::to_string(static_cast<int32_t>(recordIndex + 3u)) + " path " + path;
  reporter.Report(ResultErrors, text.c_str(), nullptr);
}

// Once the limit is reached, further lines are only counted, and Finish tells their number in a
// single entry.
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
  // Cleared after the text is built, so a second Finish adds no second entry.
  more_ = 0;
  reporter_.Report(ResultErrors, text.c_str(), nullptr);
}

bool BeginCheckFile(Reporter& reporter, ReplacementFile& file, const char* path) {
  return BeginCheckFile(reporter, file, path, nullptr);
}

// Needs a non-null directory. A name the caller already knows saves the lookup; failure is
// returned without a report.
bool BeginCheckFileIn(ReplacementFile& file, const Directory& directory, const std::string& name) {
  const std::string found = name.empty() ? CheckFileNameIn(*directory) : name;
  return !found.empty() && file.BeginAt(directory, found.c_str());
}

bool BeginCheckFile(Reporter& reporter, ReplacementFile& file, const char* path, const Directory& directory) {
  const bool begun = directory ? BeginCheckFileIn(file, directory)
                               : file.Begin((std::string(path) + kCheckFileName).c_str());
  if (begun) return true;
  ReportPath(reporter, kCannotWrite, path);
  return false;
}

namespace {
// Appends text as TextFile::Write puts it on the disk: every "\n" as CR LF.
void AppendAsWritten(std::string& bytes, const char* text, size_t length) {
  const char* end = text + length;
  while (text < end) {
    const char* newline = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
    if (newline == nullptr) {
      bytes.append(text, end);
      return;
    }
    bytes.append(text, newline);
    bytes.append("\r\n", 2);
    text = newline + 1;
  }
}
}  // namespace

// The head carries count as given; it is not compared with the records appended. With entryCount 5
// and two slots whose name is empty, three records follow the head.
std::string CheckFileBytes(const FileTable& table, unsigned entryCount, uint32_t count) {
  std::string bytes;
  bytes.reserve(32 + static_cast<size_t>(entryCount) * 64);
  AppendCheckFileHead(count, bytes);
  for (unsigned k = 0; k < entryCount; ++k) {
    const FileRecord& slot = *table.slots[k];
    if (slot.name[0] == '\0') continue;
    AppendCheckFileRecord(slot, bytes);
  }
  return bytes;
}

void AppendCheckFileHead(uint32_t count, std::string& bytes) {
  // The 32 extra bytes hold what surrounds the head text: two newlines, a tab, up to ten digits
  // and the terminator, 14 bytes at most.
  char line[kHeadLineCapacity + 32];
  const int length = std::snprintf(line, sizeof line, kHeadFormat, kCurrentHead, count);
  AppendAsWritten(bytes, line, static_cast<size_t>(length));
}

void AppendCheckFileRecord(const FileRecord& record, std::string& bytes) {
  char line[kRecordLineCapacity + kNameCapacity];
  AppendAsWritten(bytes, line, FormatRecordLine(record, line, sizeof line));
}

bool WriteCheckFileHead(TextFile& file, uint32_t count) {
  return file.Printf(kHeadFormat, kCurrentHead, count);
}

// Undoes what a new path added to the run's counters when its check file could not be stored. Null
// counters mean there is nothing to undo.
void TakeBackCounts(const NewPathCounts& counts) {
  if (counts.counters == nullptr) return;
  counts.counters->added -= counts.files;
  counts.counters->current -= counts.files;
  counts.counters->bytesChecked -= counts.bytes;
}

// True from the batch branch means only that the file is prepared and waiting; a later failure is
// reported by the batch, not by this return value. A failed Prepare or Commit falls through to the
// report at the end.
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
  ReportCheckFileFailure(reporter, {path, newPath != nullptr ? *newPath : NewPathCounts{}});
  return false;
}

void ReportCheckFileFailure(Reporter& reporter, const CheckFileFailure& failure) {
  ReportPath(reporter, kCannotWrite, failure.path.c_str());
  TakeBackCounts(failure.counts);
}

size_t WaitingCheckFilesLimit() {
  // As many as an eighth of the descriptors, or a quarter of what the reading leaves at its
  // widest where that is more: each waiting check file holds two. Each batch put in place waits
  // for the disk twice: the more check files may wait, the less often the run waits for room
  // while batches are on their way (a first run writing 100,000 check files took 0.93 of its
  // time with 4,000 instead of 2,000, and 0.96 of that with 8,000).
  const size_t limit = OpenFileLimit();
  // The comparison comes first because the subtraction is unsigned and would wrap to a huge number
  // under a small descriptor limit.
  const size_t left = limit > kMostDescriptorsOfTheReading ? (limit - kMostDescriptorsOfTheReading) / 4 : 0;
  // A descriptor limit of 80000 gives at least 10000, cut to 8000; a tiny one still gives 1, so
  // that a file can wait at all.
  return std::max<size_t>(1, std::min(kBatchLimit, std::max(limit / 8, left)));
}

void WaitingCheckFiles::Add(PreparedReplacement prepared, std::string path, const NewPathCounts& counts,
                            uint64_t order) {
  // The clock starts with the first file of a batch and is not restarted by later ones, so a
  // steady stream of files can't put off the commit.
  if (files_.empty()) startTick_ = GetTickCount();
  files_.push_back({std::move(prepared), std::move(path), counts, order});
}

bool WaitingCheckFiles::Due(size_t limit) const {
  return !files_.empty() && (files_.size() >= limit || GetTickCount() - startTick_ >= kBatchMilliseconds);
}

// Means something only while files wait. The sum wraps at 32 bits: a start of 4294967000 gives
// 704, so compare it by difference, not by size.
uint32_t WaitingCheckFiles::DueTick() const { return startTick_ + kBatchMilliseconds; }

std::vector<uint64_t> WaitingCheckFiles::Orders() const {
  std::vector<uint64_t> orders;
  orders.reserve(files_.size());
  for (const Waiting& file : files_) orders.push_back(file.order);
  return orders;
}

// Empties the waiting list, commits in the callers' order rather than that of arrival, and returns
// the failures for the caller to report.
std::vector<CheckFileFailure> WaitingCheckFiles::Commit() {
  std::vector<Waiting> files = std::move(files_);
  files_.clear();
  std::stable_sort(files.begin(), files.end(), [](const Waiting& a, const Waiting& b) { return a.order < b.order; });
  ReplacementBatch batch;
  for (Waiting& file : files) batch.Add(std::move(file.prepared));
  std::vector<CheckFileFailure> failures;
  // The indexes from CommitAll are used as positions in files, which holds because the batch was
  // filled in the sorted order; files must not be reordered in between.
  for (size_t failed : batch.CommitAll()) failures.push_back({std::move(files[failed].path), files[failed].counts});
  return failures;
}

void CheckFileBatch::Begin() {
  open_ = true;
  limit_ = WaitingCheckFilesLimit();
}

void CheckFileBatch::Add(Reporter& reporter, PreparedReplacement prepared, const char* path,
                         const NewPathCounts* newPath) {
  files_.Add(std::move(prepared), path, newPath != nullptr ? *newPath : NewPathCounts{});
  waiting_.emplace(path);
  // Age is tested only when a file is added, so without further files the batch waits for
  // CommitFor, Commit or End.
  if (files_.Due(limit_)) Commit(reporter);
}

void CheckFileBatch::Commit(Reporter& reporter) {
  waiting_.clear();
  for (const CheckFileFailure& failure : files_.Commit()) ReportCheckFileFailure(reporter, failure);
}

// Puts the whole batch in place, not just this path's file, and returns whether it did. The path
// must be spelled as it was when added.
bool CheckFileBatch::CommitFor(Reporter& reporter, const char* path) {
  if (waiting_.count(path) == 0) return false;
  Commit(reporter);
  return true;
}

void CheckFileBatch::End(Reporter& reporter) {
  Commit(reporter);
  open_ = false;
}
