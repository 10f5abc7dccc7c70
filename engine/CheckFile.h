#pragma once

#include <cstdint>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/LineReader.h"
#include "engine/RecordLine.h"
#include "engine/RecordStore.h"
#include "platform/files/AtomicReplace.h"

struct FileTable;

class Reporter;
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
bool ReadCheckFileHead(Reporter& reporter, const char* path, CheckFileHead& head);
/// The same with path's directory open: the check file is opened through its descriptor (a
/// null directory reaches it by path).
bool ReadCheckFileHead(Reporter& reporter, const char* path, const Directory& directory, CheckFileHead& head);
/// The same for the check file that directory's listing has just shown as listedName, the file
/// of identity: opened by that name, with no lookup; another file found in its place since (or
/// an empty listedName) is looked for as above.
bool ReadListedCheckFileHead(Reporter& reporter, const char* path, const Directory& directory,
                             const std::string& listedName, const FileIdentity& identity, CheckFileHead& head);

/// The same for the check file that directory's listing showed, read ahead: fd is its kept
/// descriptor and bytes its content, taken over; the head is read from bytes.
bool ReadKeptCheckFileHead(Reporter& reporter, const char* path, int fd, const std::string& bytes, CheckFileHead& head);

/// Adds "KORVELIN bad line %d path %s" for the record of index recordIndex to the Errors list.
void ReportBadLine(Reporter& reporter, uint32_t recordIndex, const char* path);

/// How many bad lines of one path's stored records are told one by one.
inline constexpr uint32_t kBadLinesTold = 10;

/// Tells the bad lines of one path's stored records, so that no damaged file can fill the
/// Errors list: the first kBadLinesTold each in its own entry, the others together in one entry
/// "KORVELIN %u more bad lines path %s" when the records have been read.
class BadLines {
 public:
  BadLines(Reporter& reporter, const char* path) : reporter_(reporter), path_(path) {}
  ~BadLines() { Finish(); }
  BadLines(const BadLines&) = delete;
  BadLines& operator=(const BadLines&) = delete;

  /// The record of index recordIndex is bad, or missing.
  void Line(uint32_t recordIndex);
  /// Whether further lines are only counted.
  bool Full() const { return told_ >= kBadLinesTold; }
  /// count more lines are missing (the file ended before its record count).
  void Missing(uint64_t count) { more_ += count; }
  /// Adds the entry for the lines not told one by one, once.
  void Finish();

 private:
  Reporter& reporter_;
  const char* path_;
  uint32_t told_ = 0;
  uint64_t more_ = 0;
};

/// Starts the new version of path's check file in a temporary of its own in the same directory
/// (see ReplacementFile::Begin); on failure adds "Can't write to KORVELIN.CHK - " + path to the Errors list.
bool BeginCheckFile(Reporter& reporter, ReplacementFile& file, const char* path);
/// The same with path's directory open: the new version is written and put in place through its
/// descriptor (a null directory reaches it by path).
bool BeginCheckFile(Reporter& reporter, ReplacementFile& file, const char* path, const Directory& directory);

/// Starts the new version of the check file of an open directory, without telling a failure:
/// the check file named name there, or, when name is empty, the one CheckFileNameIn finds.
bool BeginCheckFileIn(ReplacementFile& file, const Directory& directory, const std::string& name = std::string());

/// The whole check file of count records, the table's first entryCount slots less those with
/// blank names, as its bytes go on the disk (what WriteCheckFileHead and WriteStoredSlots write).
std::string CheckFileBytes(const FileTable& table, unsigned entryCount, uint32_t count);
/// Appends to bytes the head of a check file of count records, as it goes on the disk.
void AppendCheckFileHead(uint32_t count, std::string& bytes);
/// Appends to bytes the line of record, as it goes on the disk.
void AppendCheckFileRecord(const FileRecord& record, std::string& bytes);

/// The name under which the check file of an open directory is found: "KORVELIN.CHK", or the one
/// entry that equals it without regard to case; empty when there are several such entries.
std::string CheckFileNameIn(const DirectoryHandle& directory);

/// Writes the head of a current-form check file holding count records.
bool WriteCheckFileHead(TextFile& file, uint32_t count);

/// A check file that could not be put in place: the checked path, and what it counted when
/// it was a new path's (counters null otherwise).
struct CheckFileFailure {
  std::string path;
  NewPathCounts counts;
};

/// Tells a check file that could not be put in place: "Can't write to KORVELIN.CHK - " + path
/// goes to the Errors list and what it counted is taken back.
void ReportCheckFileFailure(Reporter& reporter, const CheckFileFailure& failure);

/// How many written check files may wait to be put in place at once: each holds its temporary
/// and its directory open. An eighth of the descriptors the process may open, or a quarter of
/// what the reading leaves at its widest where that is more.
size_t WaitingCheckFilesLimit();

/// Written check files waiting to be put in place together (see ReplacementBatch), with the
/// checked path of each; failures are given back, not told.
class WaitingCheckFiles {
 public:
  /// Takes a prepared check file of path, with what it counted; they are put in place in the
  /// order of order, and of their adding where it is the same.
  void Add(PreparedReplacement prepared, std::string path, const NewPathCounts& counts, uint64_t order = 0);
  /// How many wait.
  size_t Size() const { return files_.size(); }
  /// Whether they are to be put in place now: limit of them wait, or the first has waited a second.
  bool Due(size_t limit) const;
  /// When they are due by time, in GetTickCount's milliseconds (meaningful while any wait).
  uint32_t DueTick() const;
  /// The orders given with those waiting, in the order added.
  std::vector<uint64_t> Orders() const;
  /// Puts every waiting file in place; gives back those that failed.
  std::vector<CheckFileFailure> Commit();

 private:
  struct Waiting {
    PreparedReplacement prepared;
    std::string path;  // the checked path, for messages
    NewPathCounts counts;  // what a new path's file counted
    uint64_t order;
  };
  uint32_t startTick_ = 0;
  std::vector<Waiting> files_;
};

/// Check files written during a run, waiting to be put in place together, so that a run syncs
/// the disk about once a second rather than once per directory. Each check file still goes from
/// its old version to its new one in one rename, and only after its data is on the disk.
class CheckFileBatch {
 public:
  /// Starts collecting.
  void Begin();
  /// Whether it collects.
  bool IsOpen() const { return open_; }
  /// Takes a prepared check file of path; newPath, when given, is taken back from the counters
  /// if the file cannot be put in place. Commits when the batch is full or a second old.
  void Add(Reporter& reporter, PreparedReplacement prepared, const char* path, const NewPathCounts* newPath);
  /// Puts every waiting check file in place, reporting each that fails.
  void Commit(Reporter& reporter);
  /// Commits first when path's check file is waiting, so that a directory checked twice in one
  /// run reads its newest data. Returns whether it was waiting.
  bool CommitFor(Reporter& reporter, const char* path);
  /// Commits what is waiting and stops collecting.
  void End(Reporter& reporter);

 private:
  bool open_ = false;
  size_t limit_ = 1;  // how many files may wait at once
  WaitingCheckFiles files_;
  std::unordered_set<std::string> waiting_;  // the paths of the waiting files, to look up
};

/// Puts the written check file in place of the old one. When any write failed, or the file
/// cannot be put in place, the old check file stays as it was, the temporary is removed,
/// "Can't write to KORVELIN.CHK - " + path goes to the Errors list and newPath (when given) is
/// taken back from its counters. With a batch that collects, the file waits in it and a failure
/// is told when the batch commits.
bool CommitCheckFile(Reporter& reporter, ReplacementFile& file, const char* path, CheckFileBatch* batch,
                     const NewPathCounts* newPath);

/// Takes what a new path counted back out of its counters.
void TakeBackCounts(const NewPathCounts& counts);
