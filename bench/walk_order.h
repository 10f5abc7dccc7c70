#pragma once

#include <cstdint>
#include <functional>
#include <string>

/// Size of every read call, the same as the program's read buffer.
constexpr size_t kBenchReadSize = 32768;

/// Counts of one pass over a tree.
struct WalkTotals {
  uint64_t directories = 0;  ///< Directories listed, the root included.
  uint64_t files = 0;        ///< Files visited.
  uint64_t bytes = 0;        ///< Bytes read (or, without reading, sizes seen).
};

/// Whether a directory entry is left out as the program leaves it out: names beginning with a
/// dot count as hidden, and "korvelin.chk" is the program's own check file.
bool IsSkippedName(const char* name);

/// Strict order of two names by the bytes of their A-Z lower-cased forms.
bool LowerNameLess(const std::string& a, const std::string& b);

/// Walks root in the order the program checks a recursive path: each directory's files in
/// byte order of their lower-cased names, then its subdirectories one after another in the same
/// order, each followed by everything below it. With statEntries every entry is stat'ed (as
/// a directory search that reports sizes and times must); without, the entry type comes from
/// the directory listing. visit gets each file's full path and its size (0 without statEntries).
/// False when a directory cannot be listed; the walk still visits everything else.
bool WalkTree(const std::string& root, bool statEntries,
              const std::function<void(const std::string&, uint64_t)>& visit,
              WalkTotals* totals);

/// Opens path and reads it with kBenchReadSize read calls into buffer until a read returns
/// less than a full block; returns the bytes read, or -1 when the file cannot be opened.
int64_t ReadWholeFile(const char* path, unsigned char* buffer);
