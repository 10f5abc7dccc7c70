#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

/// How one start of the korvelin executable of the build is made.
struct ProgramRun {
  std::vector<std::string> arguments;  ///< after the program's own name
  std::filesystem::path workingDirectory;
  std::vector<std::pair<std::string, std::string>> environment;  ///< set on top of the defaults
  /// Bytes any file of the program may grow to (SIGXFSZ ignored, so writes fail); 0: no limit.
  uint64_t fileSizeLimit = 0;
  /// The executable to start; empty: the korvelin program of this build.
  std::string executable{};
  /// SIGKILL this many microseconds after the start; negative: the program runs to its end.
  int64_t killAfterMicroseconds = -1;
  /// A program still running after this long is killed and counts as hung.
  int timeLimitMilliseconds = 60000;
  /// Run as this user and group instead of the test's own (root reads everything); -1: unchanged.
  uid_t user = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
  /// The file mode creation mask of the program; -1: the test's own.
  int umask = -1;
};

/// How it ended and what it wrote.
struct ProgramOutcome {
  bool started = false;     ///< the process could be made
  bool exited = false;      ///< ended by itself, with exitCode
  int exitCode = -1;        ///< its exit code, when it exited
  bool killed = false;      ///< ended by the SIGKILL that killAfterMicroseconds asked for
  bool hung = false;        ///< ended by the time limit
  int signal = 0;           ///< the signal that ended it, when one did
  double seconds = 0;       ///< from the start to its end
  std::string standardOutput;
  std::string standardError;

  /// Lines of standard output, CR and LF removed.
  std::vector<std::string> OutputLines() const;
  /// A one-line description for failure messages.
  std::string Describe() const;
};

/// Starts the executable unattended and waits for its end: its environment is the test's without
/// DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM and the locale variables, with TZ=UTC and LC_ALL=C,
/// then the given variables; standard input is /dev/null.
ProgramOutcome RunProgram(const ProgramRun& run);

/// The drive form the program gives a real directory: its drive letter from the machine's drive
/// table, a colon, a backslash and the directories below the drive's mount point, each followed
/// by a backslash, A-Z lower-cased. Empty when no drive holds it.
std::string DriveFormOf(const std::filesystem::path& directory);

/// The section of the settings file that remembers this machine's drive letters as a first
/// Begin writes it ("" when there is no drive but c:), CR LF line ends.
std::string DriveLettersSettingsText();

/// The uid and gid of the user "nobody"; false when there is none.
bool NobodyIds(uid_t* user, gid_t* group);
