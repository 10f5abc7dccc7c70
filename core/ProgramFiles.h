#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/ProgramTypes.h"

// The names of the program's own files, in one place. Files in a checked directory have fixed
// names; files in the working directory are fixed names or the profile name with a suffix.

/// The check file in every checked directory, as it is created, opened and deleted.
inline constexpr char kCheckFileName[] = "KORVELIN.CHK";
/// The check file's name as a directory listing shows it lower-cased.
inline constexpr char kCheckFileListedName[] = "korvelin.chk";

/// The settings file in the working directory.
inline constexpr char kSettingsFileName[] = "korvelin.ini";
/// The temporary combined file in the working directory, whatever the profile.
inline constexpr char kCombinedTemporaryName[] = "KORVELIN.TMP";
/// The temporary combined file's name lower-cased.
inline constexpr char kCombinedTemporaryListedName[] = "korvelin.tmp";

/// Suffix of the combined file: `ProfileName` + ".ALL".
inline constexpr char kCombinedFileSuffix[] = ".ALL";
/// Suffix of the path list file: `ProfileName` + ".PTH".
inline constexpr char kPathListFileSuffix[] = ".PTH";
/// Suffix of the log file: `ProfileName` + ".log".
inline constexpr char kLogFileSuffix[] = ".log";
/// Report extension of each result list, indexed by `ResultCategory`: `ProfileName` + "." + it.
inline constexpr const char* kReportExtensions[kResultCategoryCount] = {"NEW", "DEL", "CHG", "BAD", "ERR"};

/// The longest fixed name the program uses in the working directory.
inline constexpr size_t kLongestFixedName = std::max(sizeof kSettingsFileName, sizeof kCombinedTemporaryName) - 1;
/// The longest suffix the program adds to the profile name in the working directory.
inline constexpr size_t kLongestProfileSuffix =
    std::max({sizeof kCombinedFileSuffix, sizeof kPathListFileSuffix, sizeof kLogFileSuffix, sizeof ".NEW"}) - 1;

/// The name of a profile's file: the profile name followed by suffix.
inline std::string ProfileFileName(const char* profileName, const char* suffix) {
  return std::string(profileName) + suffix;
}
/// The combined file's name for a profile.
inline std::string CombinedFileName(const char* profileName) {
  return ProfileFileName(profileName, kCombinedFileSuffix);
}
/// The log file's name for a profile.
inline std::string LogFileName(const char* profileName) { return ProfileFileName(profileName, kLogFileSuffix); }
