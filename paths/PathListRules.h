#pragma once

#include <string>

// The rules of the path list: sorted, free of duplicates, and with Recursive on free of entries
// that another entry already covers.

/// Whether entry, which follows kept in the sorted path list, goes: it equals kept or, with
/// recursive set, begins with it (case-sensitive comparisons).
bool IsRedundantPath(const std::string& entry, const std::string& kept, bool recursive);
