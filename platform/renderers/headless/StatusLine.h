#pragma once

#include <cstdint>
#include <string>

/// The progress part of the terminal status line: files and bytes done and, when known, the
/// current rate, such as "[1234 files, 5.6 GB, 120.3 MB/s]". A negative rate is left out.
std::string ProgressText(uint64_t files, uint64_t bytes, double bytesPerSecond);

/// A byte count in decimal units: "532 B", "12.3 kB", "5.6 GB", "120 TB".
std::string ByteCountText(double bytes);

/// The status line for a terminal of the given width: the caption, two blanks and the progress
/// text, in at most columns - 1 columns, so that it never wraps. Control characters (and bytes
/// that are not UTF-8) become "?"; a caption too long for the room left is shortened in the
/// middle with "...", keeping its start and more of its end (the name being checked); a caption
/// with a drive path keeps its words and the drive whole where there is room. Any other
/// character than printable ASCII counts as two columns, so that wide characters cannot wrap.
std::string FitStatusLine(const std::string& caption, const std::string& progress, int columns);

/// The columns FitStatusLine counts for a text it produced.
int StatusLineColumns(const std::string& text);
