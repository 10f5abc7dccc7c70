#pragma once

// The drive letters of the machine kept from start to start in the section "Drives" of the
// settings file: one key per letter, d to z, whose value is the mount point it stands for.

/// Name of the section of the settings file that holds the drive letters.
inline constexpr char kDriveLettersSection[] = "Drives";

/// Letters the mounts of the installed drive table again with the letters remembered in the
/// settings file of workDirectory (a drive-form directory, ending in a backslash) and installs
/// the result. A letter of a
/// mount point that is not mounted now goes to a new mount only when no letter is free and no
/// path list or combined file in workDirectory names a path on it.
void InstallRememberedDriveLetters(const char* workDirectory);

/// Writes the letters of the installed drive table into the settings file of workDirectory,
/// touching the file only where a letter is new or stands for another mount point. A mount
/// point that a settings line cannot hold (a control character, a blank at either end) is not
/// remembered. Answers whether every needed write succeeded.
bool SaveDriveLetters(const char* workDirectory);
