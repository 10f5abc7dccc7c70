/*
 * Sets up one profile on disk, runs the real program over it and reads back what the run left,
 * with free functions that judge the stored data, the output and the exit status. WriteProfile
 * must come before Run, since the run works from the settings and path list files it puts in the
 * working directory. Reports and Stored read the disk afresh on each call, so they show the state
 * at that moment, even in the middle of a run. Restore builds on Stored to put an earlier state
 * back between runs.
 */
#include "tests/reliability/UnattendedCheck.h"

#include <cstdlib>

#include "engine/CheckFile.h"
#include "engine/RecordLine.h"
#include "tests/support/SplitLines.h"

namespace {

// The temporary combined file, or a temporary under a fresh name: "." + the name of the file it
// replaces + "." + sixteen hexadecimal digits.
bool IsTemporaryName(const std::string& name) {
  if (name == "KORVELIN.TMP") return true;
  constexpr size_t kDigits = 16;
  // The size test comes first because the subtraction after it would wrap on a short name. For
  // ".KORVELIN.CHK." and sixteen digits the size is 30, so the second dot must stand at index 13.
  // The 3 stands for two dots and at least one character between them.
  if (name.size() < kDigits + 3 || name[0] != '.' || name[name.size() - kDigits - 1] != '.') return false;
  return name.find_first_not_of("0123456789abcdef", name.size() - kDigits) == std::string::npos;
}

// Checks count record lines from lines[next] on; answers the problem or "".
std::string RecordsProblem(const std::vector<std::string>& lines, size_t* next, unsigned long count) {
  // On success *next ends just past the records; on a problem it stays at the line that failed. A
  // count far too large is harmless, as the loop stops where the lines end.
  for (unsigned long k = 0; k < count; ++k, ++*next) {
    if (*next >= lines.size()) return "ends before its record count";
    StoredRecord record;
    if (!ParseRecordLine(lines[*next].c_str(), CurrentForm, &record)) return "bad record line " + lines[*next];
  }
  return "";
}

}  // namespace

UnattendedCheck::UnattendedCheck(std::filesystem::path base, bool oneFile)
    : base_(std::move(base)), oneFile_(oneFile), profile_(oneFile ? "Nightly" : "KORVELIN") {
  std::filesystem::create_directories(Work());
  std::filesystem::create_directories(Tree());
  treePath_ = DriveFormOf(Tree());
}

void UnattendedCheck::WriteProfile(const std::vector<std::string>& paths, bool recursive, bool logFile) {
  settingsText_ = "[" + profile_ + "]\r\ncrc32=Y\r\ntextout=Y\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=" +
                  (logFile ? "Y" : "N") + "\r\n";
  if (readers_ != 0) settingsText_ += "readers=" + std::to_string(readers_) + "\r\n";
  settingsText_ += DriveLettersSettingsText();
  WriteBytes(Work() / "korvelin.ini", settingsText_);
  pathListText_ = std::string(recursive ? "Recursive" : "Non-recursive") + (oneFile_ ? " One" : "") + "\r\n" +
                  std::to_string(paths.size()) + "\r\n";
  for (const std::string& path : paths) {
    // Drops the last character, so callers pass directories with their closing backslash:
    // "C:\data\" is written as "C:\data". A bare root such as "C:\" has three characters and keeps
    // its backslash.
    pathListText_ += (path.size() > 3 ? path.substr(0, path.size() - 1) : path) + "\r\n";
  }
  WriteBytes(Work() / (profile_ + ".PTH"), pathListText_);
}

ProgramOutcome UnattendedCheck::Run(ProgramRun run) const {
  // Overwrites these two fields whatever the caller set; the others, such as the user or the
  // executable, go through as given.
  run.arguments = {profile_, "-a"};
  run.workingDirectory = Work();
  return RunProgram(run);
}

void UnattendedCheck::RemoveReports() const {
  for (const char* extension : kReportExtensions) {
    std::error_code ignored;
    std::filesystem::remove(Work() / (profile_ + "." + extension), ignored);
  }
}

ReportLines UnattendedCheck::Reports() const {
  ReportLines reports;
  for (const char* extension : kReportExtensions) {
    // Makes the entry before reading, so a report without lines still has one and at() finds it.
    std::vector<std::string>& lines = reports[extension];
    for (std::string& line : SplitLines(ReadBytes(Work() / (profile_ + "." + extension)), LineEnds::AsStored)) {
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(std::move(line));
    }
  }
  return reports;
}

StoredState UnattendedCheck::Stored() const {
  StoredState state;
  std::error_code error;
  // The error_code forms keep a directory that vanishes during a run from throwing. An error ends
  // the walk, and the state then holds only what was found before it.
  for (auto it = std::filesystem::recursive_directory_iterator(
           base_, std::filesystem::directory_options::skip_permission_denied, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    const std::string relative = it->path().lexically_relative(base_).string();
    if (IsTemporaryName(name)) {
      state.temporaries.push_back(relative);
    } else if ((name == "KORVELIN.CHK" && !oneFile_) || (oneFile_ && it->path() == Work() / CombinedName())) {
      state.files[relative] = ReadBytes(it->path());
    }
  }
  return state;
}

void UnattendedCheck::Restore(const StoredState& state) const {
  const StoredState now = Stored();
  // Extra files go first, then temporaries; after that only missing or differing files are
  // written, so those already right are not touched.
  for (const auto& [relative, bytes] : now.files) {
    if (state.files.count(relative) == 0) std::filesystem::remove(base_ / relative);
  }
  for (const std::string& relative : now.temporaries) std::filesystem::remove(base_ / relative);
  for (const auto& [relative, bytes] : state.files) {
    if (now.files.count(relative) == 0 || now.files.at(relative) != bytes) WriteBytes(base_ / relative, bytes);
  }
}

std::string StoredFileProblem(const std::string& bytes, bool combined) {
  const std::vector<std::string> lines = SplitLines(bytes, LineEnds::AsStored);
  if (lines.empty() || lines[0] != std::string(kCurrentHead) + "\n") return "no current-form head";
  size_t next = 1;
  if (!combined) {
    if (lines.size() < 2 || lines[1].empty() || lines[1][0] != '\t') return "no count line";
    next = 2;
    std::string problem = RecordsProblem(lines, &next, std::strtoul(lines[1].c_str() + 1, nullptr, 10));
    if (!problem.empty()) return problem;
  }
  // Each section head is a tab, the record count, a tab and further text, as in "\t3\t...",
  // followed by that many records. The count's parsing stops at the second tab. A combined file
  // with no sections passes.
  while (combined && next < lines.size()) {
    const std::string& head = lines[next++];
    const size_t tab = head.find('\t', 1);
    if (head.empty() || head[0] != '\t' || tab == std::string::npos || head.back() != '\n') {
      return "bad section head " + head;
    }
    std::string problem = RecordsProblem(lines, &next, std::strtoul(head.c_str() + 1, nullptr, 10));
    if (!problem.empty()) return problem;
  }
  // Matters for a single check file, where lines may follow the counted records; the loop above
  // already runs to the end of a combined file.
  if (next != lines.size()) return "lines after the last record";
  return "";
}

long StatisticsValue(const std::vector<std::string>& lines, const std::string& field) {
  for (const std::string& line : lines) {
    const size_t at = line.find(field);
    if (at == std::string::npos) continue;
    std::string digits;
    // The number must follow field directly, and its grouping commas are dropped: "1,234" gives
    // 1234. Only the first line containing field is used, even when no digits follow it there.
    for (size_t k = at + field.size(); k < line.size() && (std::isdigit(static_cast<unsigned char>(line[k])) || line[k] == ','); ++k) {
      if (line[k] != ',') digits += line[k];
    }
    return digits.empty() ? -1 : std::stol(digits);
  }
  return -1;
}

bool EndsWithStatistics(const std::vector<std::string>& lines) {
  static const char* const starts[] = {"Number of files compared correctly:", "Number of New files added:",
                                       "Number of Changed files updated:", "Time elapsed:", "Paths checked:"};
  if (lines.size() < 6) return false;
  // The final status line stands just before the five statistics lines: with exactly six lines,
  // first is 1 and lines[0] must start with "Done".
  const size_t first = lines.size() - 5;
  if (lines[first - 1].rfind("Done", 0) != 0) return false;
  for (size_t k = 0; k < 5; ++k) {
    if (lines[first + k].rfind(starts[k], 0) != 0) return false;
  }
  return true;
}

bool ExitStatusFits(const ProgramOutcome& outcome, const ReportLines& reports, const std::string& /*profile*/) {
  if (!outcome.exited) return false;
  const std::vector<std::string> lines = outcome.OutputLines();
  const bool stopped = lines.size() >= 6 && lines[lines.size() - 6].starts_with("Done - Stopped early");
  const std::string& errors = outcome.standardError;
  const bool storeFailed = errors.find("Korvelin Error: Error writing KORVELIN.TMP") != std::string::npos ||
                           errors.find("Korvelin Error: Error renaming KORVELIN.TMP") != std::string::npos ||
                           errors.find("Korvelin Error: Can't write to KORVELIN.TMP") != std::string::npos;
  // Tested before the report messages and the Errors list, because 2 outranks 1 when a run has
  // both kinds of trouble.
  if (stopped || storeFailed) return outcome.exitCode == 2;
  // A report file or the log that could not be written makes a finished run's status 1.
  if (errors.find("Korvelin Report Output: ") != std::string::npos) return outcome.exitCode == 1;
  const auto found = reports.find("ERR");
  const bool hasErrors = found != reports.end() && !found->second.empty();
  return outcome.exitCode == (hasErrors ? 1 : 0);
}
