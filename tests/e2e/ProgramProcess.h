#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

/// What one run of the real executable left behind.
struct ProgramResult {
  int exitCode = -1;
  std::string standardOutput;
  std::string standardError;
};

/// How the executable is started.
struct ProgramStart {
  std::vector<std::string> arguments;              ///< after the program's own name
  std::filesystem::path workingDirectory;
  std::vector<std::pair<std::string, std::string>> environment;  ///< set on top of the defaults
  uint64_t fileSizeLimit = 0;                      ///< bytes any file may grow to; 0: no limit
};

/// Runs the korvelin executable of the build and waits for it. Its environment is the test's
/// without DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM and the locale variables, with TZ=UTC and
/// LC_ALL=C, then the given variables.
ProgramResult RunKorvelin(const ProgramStart& start);
/// The same with another build's executable.
ProgramResult RunKorvelin(const ProgramStart& start, const std::string& executable);

/// The drive form of a real directory as the program names it: its drive letter from the
/// machine's drive table, a colon, a backslash and the directories below the drive's mount
/// point, each followed by a backslash, letters A-Z in lower case.
std::string DriveFormOf(const std::filesystem::path& directory);

/// The standard CRC-32 of a text.
uint32_t Crc32Of(const std::string& content);
/// The sum of the bytes of a text modulo 2^32.
uint32_t ByteSumOf(const std::string& content);

/// The current-form record line of a file, CR LF included: size, date and time of unixTime in
/// UTC, byte sum, CRC (when withCrc) and the lower-cased name.
std::string RecordLineOf(const std::string& name, const std::string& content, int64_t unixTime,
                         bool withCrc);

/// Sets a file's last-write time.
void SetFileTime(const std::filesystem::path& file, int64_t unixTime);

/// Splits a text into lines at "\n", each without its line end.
std::vector<std::string> LinesOf(const std::string& text);
