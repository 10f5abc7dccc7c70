#pragma once

#include <filesystem>

/// Builds below base (created if need be) a tree of the names a directory expansion has rules
/// for, each directory holding a file f.txt:
///   Sub/ and SUB/ (directory twins), Mixed/ with Mixed/deep/ beside the file mixed (a file
///   twin), Twin/ beside the link twin to a file (a twin through a link), Other/ beside the link
///   other to a file of another owner (no twin), Pipe/ beside the FIFO pipe (no twin), .hid/
///   and vis/.inner/ (hidden), linkdir to target/ (a link to a directory, never followed),
///   linkfile to f.txt, a directory of the longest name a file system holds, a directory whose
///   name is long enough that one more component passes a path's length, and directories named
///   with a line feed and with a backslash.
void MakeExpansionTree(const std::filesystem::path& base);
