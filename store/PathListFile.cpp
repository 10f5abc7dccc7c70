#include "store/PathListFile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/ProgramFiles.h"
#include "core/ProgramTexts.h"
#include "paths/DriveBrowser.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/FileOperations.h"
#include "platform/files/TextFile.h"

namespace {

// The four mode lines as read, each with its line feed.
constexpr char kRecursiveLine[] = "Recursive\n";
constexpr char kNonRecursiveLine[] = "Non-recursive\n";
constexpr char kRecursiveOneLine[] = "Recursive One\n";
constexpr char kNonRecursiveOneLine[] = "Non-recursive One\n";

// Room of the line reads: a path line holds at most a path without its trailing backslash and
// a line feed, which is also kLongestPath characters.
constexpr size_t kLineCapacity = kLongestPath + 1;

std::string FullPathOf(const MainDialogState& dialog) {
  return std::string(dialog.process->WorkDirectory) + dialog.PathFileName;
}

// Reads one line with its line feed (none on a last line without one); false at the end of the
// file. A line longer than kLongestPath characters is read to its end; its first characters are
// kept and tooLong is set. A NUL byte anywhere in the line sets hasNul (the line then holds the
// characters before it).
bool ReadWholeLine(TextFile& file, std::string* line, bool* tooLong, bool* hasNul) {
  char buffer[kLineCapacity];
  size_t length = 0;
  line->clear();
  *tooLong = false;
  *hasNul = false;
  if (!file.ReadLine(buffer, sizeof buffer, &length)) return false;
  *hasNul = std::strlen(buffer) != length;
  line->assign(buffer);
  bool ended = length > 0 && buffer[length - 1] == '\n';
  while (!ended) {
    if (!file.ReadLine(buffer, sizeof buffer, &length)) break;
    *tooLong = true;
    *hasNul = *hasNul || std::strlen(buffer) != length;
    ended = length > 0 && buffer[length - 1] == '\n';
  }
  return true;
}

// The UTF-8 byte order mark that some editors put at the start of a text file.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The leading decimal number of text: blanks skipped, an optional sign, then digits; no digits
// give 0; values beyond an int are clamped.
long LeadingNumber(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' ||
         *text == '\f') {
    ++text;
  }
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) value = static_cast<long>(INT_MAX) + 1;
  }
  if (negative) return value > INT_MAX ? INT_MIN : -value;
  return value > INT_MAX ? INT_MAX : value;
}

void ReportImproperFormat(const MainDialogState& dialog, PathListSide& list) {
  std::string text = std::string(dialog.PathFileName) +
                     " file improper format - it will be          overwritten if Save Paths is set";
  std::string title = std::string(dialog.PathFileName) + " Error";
  list.ShowMessage(text.c_str(), title.c_str());
}

void ReportCannotRead(const MainDialogState& dialog, PathListSide& list) {
  std::string text = std::string("Can't read ") + dialog.PathFileName;
  list.ShowMessage(text.c_str(), kErrorTitle);
}

void ReportCannotWrite(const MainDialogState& dialog, PathListSide& list) {
  std::string text = std::string("Can't write to ") + dialog.PathFileName;
  list.ShowMessage(text.c_str(), kErrorTitle);
}

// Writes the whole file into file; false when the list cannot be read or a write fails.
bool WriteContent(const MainDialogState& dialog, const PathListSide& list, TextFile& file) {
  int count = list.PathCount();
  if (count < 0) return false;
  bool written = file.Write(dialog.Recursive ? "Recursive" : "Non-recursive");
  if (dialog.StorageMode == OneFile) written = file.Write(" One") && written;
  written = file.Printf("\n%d\n", count) && written;
  std::string entry;
  for (int i = 0; i < count && written; ++i) {
    if (!list.PathAt(i, &entry) || entry.size() >= kPathCapacity) return false;
    if (entry.size() > 3) entry.pop_back();
    written = file.Write(entry.c_str()) && file.Write("\n");
  }
  return written && !file.HadError();
}

}  // namespace

void BuildPathFileName(MainDialogState& dialog) {
  std::snprintf(dialog.PathFileName, sizeof dialog.PathFileName, "%s%s", dialog.process->ProfileName,
                kPathListFileSuffix);
}

PathListLoad LoadPathList(MainDialogState& dialog, PathListSide& list) {
  std::string path = FullPathOf(dialog);
  TextFile file;
  if (!file.Open(path.c_str(), TextMode::Read)) {
    if (!PathExists(path.c_str())) return PathListLoad::Missing;
    ReportCannotRead(dialog, list);
    return PathListLoad::Unreadable;
  }
  // The paths read so far, inserted together: in the list before any message about the rest.
  std::vector<std::string> paths;
  auto insertRead = [&] {
    if (!paths.empty()) list.InsertPaths(std::move(paths));
    paths.clear();
  };
  // A read error counts as a file that cannot be read, wherever it happens.
  auto unreadable = [&] {
    insertRead();
    if (!file.HadError()) return false;
    ReportCannotRead(dialog, list);
    return true;
  };
  auto improper = [&] {
    insertRead();
    ReportImproperFormat(dialog, list);
    return PathListLoad::Improper;
  };
  std::string line;
  bool tooLong = false;
  bool hasNul = false;
  if (!ReadWholeLine(file, &line, &tooLong, &hasNul)) {
    return unreadable() ? PathListLoad::Unreadable : PathListLoad::Missing;
  }
  if (line.starts_with(kByteOrderMark)) line.erase(0, sizeof kByteOrderMark - 1);

  if (tooLong || hasNul) return improper();
  if (line == kNonRecursiveLine) {
    dialog.Recursive = 0;
  } else if (line == kRecursiveOneLine) {
    dialog.StorageMode = OneFile;
  } else if (line == kNonRecursiveOneLine) {
    dialog.Recursive = 0;
    dialog.StorageMode = OneFile;
  } else if (line != kRecursiveLine) {
    return improper();
  }

  if (!ReadWholeLine(file, &line, &tooLong, &hasNul)) {
    if (unreadable()) return PathListLoad::Unreadable;
    return improper();
  }
  if (hasNul) return improper();
  long count = LeadingNumber(line.c_str());
  for (long i = 0; i < count; ++i) {
    if (!ReadWholeLine(file, &line, &tooLong, &hasNul)) {
      if (unreadable()) return PathListLoad::Unreadable;
      return improper();
    }
    if (hasNul) return improper();
    // A line too long for a path is no path of this program; it is passed over like a path
    // that cannot be inserted.
    if (tooLong) continue;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.empty() || line.back() != '\\') line.push_back('\\');
    if (!FitsPathBuffer(line)) continue;
    paths.push_back(line);
  }
  return unreadable() ? PathListLoad::Unreadable : PathListLoad::Loaded;
}

bool SavePathList(const MainDialogState& dialog, PathListSide& list) {
  if (!dialog.SavePaths) return true;
  std::string path = FullPathOf(dialog);
  ReplacementFile replacement;
  // A path list the user made read-only is left as it is, as a plain open for writing would.
  if (!replacement.Begin(path.c_str(), ExistingTarget::MustBeWritable)) {
    ReportCannotWrite(dialog, list);
    return false;
  }
  if (!WriteContent(dialog, list, replacement.File())) {
    replacement.Abandon();
    ReportCannotWrite(dialog, list);
    return false;
  }
  if (!replacement.Commit()) {
    ReportCannotWrite(dialog, list);
    return false;
  }
  return true;
}
