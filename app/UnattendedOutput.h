#pragma once

#include <string>

#include "platform/files/DirectoryHandle.h"

/// Opens a directory that an environment variable names for an unattended run's own output
/// (metrics, findings) the way listed paths are reached: an absolute path one component at a time
/// from the root, following only links that root or the running user owns; a relative one from
/// the working directory, following no link at all and never going up (".."). Null when that
/// fails; why then says what went wrong, for a message.
Directory OpenOutputDirectory(const std::string& path, std::string* why);

/// Splits a file path into the directory to open and the file's plain name; false when path
/// ends in "/" or names no file ("", ".", "..").
bool SplitOutputPath(const std::string& path, std::string* directory, std::string* name);
