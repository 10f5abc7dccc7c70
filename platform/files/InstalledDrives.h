#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/DriveTable.h"

// The process-wide drive table that every drive-form path is mapped through. It is replaced
// only as a whole; readers hold a snapshot, which stays valid however often it is replaced.

/// Makes table the process-wide drive table and starts a new generation.
void InstallDriveTable(DriveTable table);
/// A snapshot of the process-wide drive table; built from the system on first use when none was
/// installed. With generation, also its generation, which counts the installations: whatever
/// was derived from a table of another generation is stale.
std::shared_ptr<const DriveTable> CurrentDriveTable(uint64_t* generation = nullptr);

/// The mounted drive letters, lower case, ascending.
std::vector<char> GetDriveLetters();
/// The type of the drive of root ("x:\" or a letter); NoRootDirectory for an unknown drive.
DriveType GetDriveType(const char* root);
/// Copies the volume label of the drive of root into label; false when the drive is unknown,
/// its label is not readable or does not fit capacity (label then empty when capacity allows).
bool GetVolumeLabel(const char* root, char* label, size_t capacity);
/// Copies the mount point of the drive of root into buffer; false when the drive is unknown or
/// the text does not fit capacity.
bool GetDriveMountPoint(const char* root, char* buffer, size_t capacity);
/// Lower-case letter of the current drive.
char GetCurrentDriveLetter();
/// Copies the current directory of the drive ("dir\sub", "" at the root, original letter case)
/// into buffer; false when the letter is unknown or the text does not fit capacity.
bool GetDriveCurrentDirectory(char letter, char* buffer, size_t capacity);
/// Whether device belongs to no drive of the installed table (see DriveTable::DeviceHasNoDrive).
bool DeviceHasNoDrive(uint64_t device);
/// Whether realDirectory lies on a remembered drive of the installed table that is not mounted
/// now (see DriveTable::LiesOnUnmountedDrive).
bool LiesOnUnmountedDrive(const std::string& realDirectory);
