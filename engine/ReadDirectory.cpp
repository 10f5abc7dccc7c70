#include "engine/ReadDirectory.h"

#include <cstring>
#include <string>

#include "engine/FileTable.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FindFile.h"
#include "platform/system/StringCompare.h"
#include "report/ResultLists.h"

namespace {

// The search mask for system files: it yields every entry that is neither directory, system nor
// hidden, plus the system entries.
constexpr unsigned kSearchMask = kAttributeSystem;

bool HoldsLineEnd(const char* name) { return std::strpbrk(name, "\r\n") != nullptr; }

void ReportUnstorableName(MainDialogState& dialog, const char* path, const char* name) {
  std::string text = "File name can't be stored - ";
  text += path;
  for (const char* c = name; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    text += byte < 0x20 || byte == 0x7F ? '?' : *c;
  }
  AddResultEntry(dialog, ResultErrors, text.c_str());
}

void ReportPath(MainDialogState& dialog, const char* message, const char* path) {
  std::string text = message;
  text += path;
  AddResultEntry(dialog, ResultErrors, text.c_str());
}

}  // namespace

DirectoryScan ReadDirectory(MainDialogState& dialog, const char* path) {
  DirectoryScan scan;
  ProcessValues& process = *dialog.process;
  FileTable& table = *process.fileTable;
  const bool everyPath = dialog.StorageMode == EveryPath;
  const bool workDirectory = dialog.StorageMode == OneFile && lstrcmpA(path, process.WorkDirectory) == 0;

  std::string pattern = path;
  pattern += "*.*";
  std::string leftoverTemporary;
  FindFile search;
  FindData found;
  for (bool more = search.First(pattern.c_str(), kSearchMask, &found); more; more = search.Next(&found)) {
    if (found.attributes & (kAttributeHidden | kAttributeDirectory)) continue;

    char name[kNameCapacity];
    std::memcpy(name, found.name, sizeof name);
    name[sizeof name - 1] = '\0';
    LowerCaseAZ(name);
    if (HoldsLineEnd(name)) {
      ReportUnstorableName(dialog, path, name);
      continue;
    }
    if (std::strcmp(name, kCheckFileTemporaryListedName) == 0) {
      // The engine's own, never taken. In every-path mode it is the leftover of an interrupted
      // check file write and goes away; a one-file run never writes one, so it leaves it to the
      // every-path run that may be writing it in this directory right now.
      if (everyPath) leftoverTemporary = found.name;
      continue;
    }

    if (scan.entryCount == table.allocatedCount) {
      if (table.allocatedCount == kFileTableSize) {
        ReportPath(dialog, "Too many files in directory - ", path);
        break;
      }
      if (!AllocateNextRecord(table)) {
        ReportPath(dialog, "Out of memory reading directory - ", path);
        break;
      }
    }
    FileRecord& record = *table.slots[scan.entryCount];
    std::memcpy(record.name, name, sizeof name);
    std::memcpy(record.listedName, found.name, sizeof record.listedName);
    record.listedName[sizeof record.listedName - 1] = '\0';
    record.throughLink = static_cast<uint8_t>(found.throughLink ? 1 : 0);
    record.time = found.time;
    record.date = found.date;
    record.size = found.size;
    if (everyPath && std::strcmp(name, kCheckFileListedName) == 0) scan.checkFileTaken = 1;
    if (workDirectory && std::strcmp(name, kCombinedTemporaryListedName) == 0) scan.tempFileTaken = 1;
    ++scan.entryCount;
  }
  // A directory that cannot be read is not an empty one: taken for empty, its stored files would
  // all be listed as deleted and their records dropped.
  if (search.Unreadable()) {
    ReportPath(dialog, "Can't read directory - ", path);
    scan.unreadable = 1;
  }
  search.Close();

  if (!leftoverTemporary.empty()) DeleteFile((std::string(path) + leftoverTemporary).c_str());
  return scan;
}
