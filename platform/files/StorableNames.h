#pragma once

#include <cstddef>
#include <string_view>

// Which names of a directory the program looks at and which it can store: a file's name in its
// record (the last field of a record line), a directory's name in a path of the path list. The
// run, the listers that work ahead of it, the directory searches and the browser all take names
// by these rules, so that each sees the same files and directories.

/// The longest name that is looked at; a name buffer holds this many characters and a terminator.
inline constexpr size_t kLongestName = 255;

/// Whether a name is looked at at all: not empty, not hidden (no leading dot; "." and ".." are
/// hidden too) and at most kLongestName characters. Other names are passed over without a word.
bool IsLookedAtName(std::string_view name);

/// Whether a looked-at file's name can be stored in its record: it holds no line end (CR or LF),
/// which would split the record's line. A file whose name cannot be stored is named in the
/// Errors list.
bool IsStorableFileName(std::string_view name);

/// Whether a looked-at directory's name can stand in a path: no backslash, which would split it
/// into two path components, and no control character or DEL, which would split or garble a line
/// of the path list file. Such directories are not listed.
bool IsStorableDirectoryName(std::string_view name);
