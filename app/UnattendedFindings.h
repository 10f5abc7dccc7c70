#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FindingSink.h"
#include "core/ProgramTypes.h"
#include "platform/files/DirectoryHandle.h"
#include "platform/files/ReplaceFileInDirectory.h"

/// The environment variable that names the findings file of unattended runs.
inline constexpr char kFindingsFileVariable[] = "KORVELIN_REPORT";

/// The findings of an unattended run, for whoever reads its output and for a fleet's tools.
///
/// On standard error, at the end of the run: every Bad and every Errors entry (at most
/// kShownPerList of each, then a line that says how many more there are and where they are),
/// each on one line with the real path of the file, then (when there were such entries) one line
/// with the count of each other list that has entries. Bad and Errors lines carry the journal's warning priority when standard
/// error is the journal.
///
/// When KORVELIN_REPORT names a file: every entry as one JSON object a line (JSON Lines), with
/// the list, the real path, the entry's text and the size, date and time the file had when its
/// entry was made; put in place in one step at the end of the run, readable by its owner only.
class UnattendedFindings : public FindingSink {
 public:
  static constexpr size_t kShownPerList = 50;

  explicit UnattendedFindings(const ProcessValues& process);

  /// Starts the findings file when the variable names one. False, after a message on standard
  /// error, when it cannot be made; the run goes on without it.
  bool Begin(const char* findingsFile);
  void Add(int category, const char* text, const char* realPath) override;
  /// Writes the lines on standard error and puts the findings file in place. False, after a
  /// message on standard error, when the findings file could not be written.
  bool Finish();

  /// One line of the findings file (with its line feed) for an entry; size, date and time as
  /// read from the file's entry in directory (null when there is none or it is not a regular
  /// file).
  static std::string JsonLine(int category, const char* text, const char* realPath,
                              const DirectoryHandle* directory, const std::string& name);

 private:
  std::string profile_;
  bool textout_;
  uint64_t counts_[kResultCategoryCount] = {0, 0, 0, 0, 0};
  std::vector<std::string> bad_;
  std::vector<std::string> errors_;
  bool failed_ = false;
  std::string fileName_;  // the findings file as the variable gives it
  ReplacementAt file_;
  std::string pending_;   // lines not yet written to the file
  std::string cachedDirectory_;  // the real directory last opened for an entry, and its handle
  Directory cached_;
};
