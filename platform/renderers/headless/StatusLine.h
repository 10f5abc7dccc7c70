#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/RunProgressText.h"

/// The status line for a terminal of the given width: the caption, two blanks and the progress
/// text, in at most columns - 1 columns, so that it never wraps. Control characters (and bytes
/// that are not UTF-8) become "?"; a caption too long for the room left is shortened in the
/// middle with "...", keeping its start and more of its end (the name being checked); a caption
/// with a drive path keeps its words and the drive whole where there is room. Any other
/// character than printable ASCII counts as two columns, so that wide characters cannot wrap.
std::string FitStatusLine(const std::string& caption, const std::string& progress, int columns);

/// The columns FitStatusLine counts for a text it produced.
int StatusLineColumns(const std::string& text);
