#pragma once

#include <cstddef>

#include "core/ProgramTypes.h"

/// Reads the command line into `ProfileName` and `AutoRun`: the profile is the first argument
/// ("KORVELIN" without one), auto-run is set when the second argument is exactly "-a".
/// The profile must have been checked with CheckProfileName first.
void ReadCommandLine(int argc, char* argv[], ProcessValues& process);

/// Checks that the first argument (or the default profile) can serve as a profile name, which becomes part of file names:
/// 1 to 255 characters, no blank at either end, no "/", "\", ":", "]" or control character, not
/// "." or "..", and short
/// enough that every file name built from the working directory and it stays within 259
/// characters. On refusal fills message with the text to show.
bool CheckProfileName(int argc, char* argv[], const char* workDirectory, char* message,
                      size_t capacity);

/// Builds the current drive's current directory in path form: lower case, ending in a
/// backslash. False when it would not fit a path buffer.
bool BuildCurrentDirectoryPath(char* path, size_t capacity);
