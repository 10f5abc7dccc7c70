#pragma once

#include <string>

#include "platform/files/DirectoryHandle.h"

/// The directory the program was started in, opened once on first use as the process's current
/// directory itself, never by its name (the program never changes its working directory); null
/// when it could not be opened. Every file
/// of the program's own in it is opened through this descriptor.
Directory WorkingDirectory();

/// The descriptor of WorkingDirectory(), or -1.
int WorkingDirectoryFd();

/// Whether a directory is the working directory: decided by device and inode, never by a name.
bool IsWorkingDirectory(const FileIdentity& identity);

/// The drive form in which the program names the working directory ("c:\dir\", letters A-Z
/// lower-cased, ending in a backslash); empty when it lies on no drive.
std::string WorkingDirectoryDrivePath();
