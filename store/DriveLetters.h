#pragma once

// The drive letters of the machine kept from start to start in the section "Drives" of the
// settings file: one key per letter, d to z, whose value is the mount point it stands for.

/// Name of the section of the settings file that holds the drive letters.
inline constexpr char kDriveLettersSection[] = "Drives";

/// Letters the mounts of the installed drive table again with the letters remembered in the
/// settings file of workDirectory (a drive-form directory, ending in a backslash) and installs
/// the result. A remembered letter whose mount point is not mounted now is kept only while a path
/// list or combined file in workDirectory names a path by the letter, or a path list names one at
/// or below its mount point through the drive that holds it now; a mount that came and went
/// leaves no letter behind. A kept letter
/// goes to a new mount only when no letter is free and no such file names a path by it.
void InstallRememberedDriveLetters(const char* workDirectory);

/// Writes the letters of the installed drive table into the settings file of workDirectory,
/// touching the file only where a letter is new, stands for another mount point or is no longer
/// taken (then its key is left empty, which remembers nothing). A mount
/// point that a settings line cannot hold (a control character, a blank at either end) is not
/// remembered. Answers whether every needed write succeeded.
bool SaveDriveLetters(const char* workDirectory);
