#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/ProgramProcess.h"

/// The stored data of a check as it lies on disk: every check file below the tree and the
/// combined file in the working directory, by their paths relative to the check's base, and
/// the temporaries that a write in progress leaves.
struct StoredState {
  std::map<std::string, std::string> files;  ///< relative path -> bytes
  std::vector<std::string> temporaries;      ///< relative paths

  /// The same stored files with the same bytes; temporaries do not count.
  bool operator==(const StoredState& other) const { return files == other.files; }
};

/// The five report files of a run, by extension (NEW, DEL, CHG, BAD, ERR), each as its lines.
using ReportLines = std::map<std::string, std::vector<std::string>>;

/// The report file extensions in list order.
inline constexpr std::array<const char*, 5> kReportExtensions = {"NEW", "DEL", "CHG", "BAD", "ERR"};

/// One profile checked unattended: a working directory and a tree to check, both below base,
/// the settings file and the path list file written by the test, and runs of the real program.
class UnattendedCheck {
 public:
  /// oneFile chooses the combined file (profile "Nightly") over check files (profile KORVELIN).
  UnattendedCheck(std::filesystem::path base, bool oneFile);

  /// The directory holding the working directory and the tree.
  const std::filesystem::path& Base() const { return base_; }
  /// The working directory, base/work.
  std::filesystem::path Work() const { return base_ / "work"; }
  /// The checked tree, base/tree.
  std::filesystem::path Tree() const { return base_ / "tree"; }
  /// The profile name given on the command line.
  const std::string& Profile() const { return profile_; }
  /// Whether the data is kept in the combined file.
  bool OneFile() const { return oneFile_; }
  /// The drive form of the tree, as the run names its paths.
  const std::string& TreePath() const { return treePath_; }

  /// Writes the settings file (crc32 and textout on, logfile as asked) and the path list file
  /// naming paths (drive form), recursive or not.
  void WriteProfile(const std::vector<std::string>& paths, bool recursive, bool logFile = false);
  /// Makes the next WriteProfile fix the files read at once (the readers key; 0 leaves it out).
  void SetReaders(unsigned readers) { readers_ = readers; }
  /// The settings file as WriteProfile made it.
  const std::string& SettingsText() const { return settingsText_; }
  /// The path list file as WriteProfile made it.
  const std::string& PathListText() const { return pathListText_; }

  /// Runs "korvelin PROFILE -a" in the working directory.
  ProgramOutcome Run(ProgramRun run = {}) const;
  /// Removes the report files, so that the next run's are told apart from older ones.
  void RemoveReports() const;
  /// The report files as they are now.
  ReportLines Reports() const;

  /// The stored data as it is now.
  StoredState Stored() const;
  /// Puts state back: its files with their bytes, every other stored file and every temporary
  /// removed.
  void Restore(const StoredState& state) const;

  /// The name of the combined file in the working directory.
  std::string CombinedName() const { return profile_ + ".ALL"; }

 private:
  std::filesystem::path base_;
  bool oneFile_;
  std::string profile_;
  std::string treePath_;
  std::string settingsText_;
  unsigned readers_ = 0;
  std::string pathListText_;
};

/// Why the stored file does not read as a complete current-form check file (combined false)
/// or combined file (combined true); empty when it does.
std::string StoredFileProblem(const std::string& bytes, bool combined);

/// The value of a statistics field, such as "Total number of current files:", on the lines of
/// standard output; -1 when it is missing.
long StatisticsValue(const std::vector<std::string>& lines, const std::string& field);

/// Whether standard output ends with the final status line and the five statistics lines.
bool EndsWithStatistics(const std::vector<std::string>& lines);

/// Whether an unattended run's exit status is the one its outputs call for: 2 when its final
/// status says it stopped early or a message says its combined file was not put in place, else
/// 1 when its Errors report has entries, else 0 (either of the last two when the Errors report
/// itself could not be written).
bool ExitStatusFits(const ProgramOutcome& outcome, const ReportLines& reports, const std::string& profile);

