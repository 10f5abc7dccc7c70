#include "engine/ReadDirectory.h"

#include <cstring>
#include <string>

#include "engine/FileTable.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FindFile.h"
#include "engine/Reporter.h"
#include "platform/system/StringCompare.h"

namespace {

// The search mask for system files: it yields every entry that is neither directory, system nor
// hidden, plus the system entries.
constexpr unsigned kSearchMask = kAttributeSystem;

bool HoldsLineEnd(const char* name) { return std::strpbrk(name, "\r\n") != nullptr; }

void ReportUnstorableName(Reporter& reporter, const char* path, const char* name) {
  std::string text = "File name can't be stored - ";
  text += path;
  for (const char* c = name; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    text += byte < 0x20 || byte == 0x7F ? '?' : *c;
  }
  reporter.Report(ResultErrors, text.c_str(), nullptr);
}

void ReportPath(Reporter& reporter, const char* message, const char* path) {
  ReportJoined(reporter, ResultErrors, message, path, "");
}

}  // namespace

DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names) {
  DirectoryScan scan;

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
      ReportUnstorableName(reporter, path, name);
      continue;
    }
    if (std::strcmp(name, kCheckFileTemporaryListedName) == 0) {
      // The engine's own, never taken. Where check files are written it is the leftover of an
      // interrupted write and goes away; a one-file run never writes one, so it leaves it to the
      // every-path run that may be writing it in this directory right now.
      if (names.removeCheckFileTemporary) leftoverTemporary = found.name;
      continue;
    }

    if (scan.entryCount == table.allocatedCount && !AllocateNextRecord(table)) {
      // Taken for the whole directory, the part read would have the rest listed as deleted and
      // their records dropped: the directory is handled as one that cannot be read.
      ReportPath(reporter, "Out of memory reading directory - ", path);
      scan.unreadable = true;
      break;
    }
    FileRecord& record = *table.slots[scan.entryCount];
    std::memcpy(record.name, name, sizeof name);
    std::memcpy(record.listedName, found.name, sizeof record.listedName);
    record.listedName[sizeof record.listedName - 1] = '\0';
    record.throughLink = found.throughLink;
    record.time = found.time;
    record.date = found.date;
    record.size = found.size;
    record.fullSize = found.fullSize;
    if (names.checkFile != nullptr && std::strcmp(name, names.checkFile) == 0) scan.checkFileTaken = 1;
    if (names.temporary != nullptr && std::strcmp(name, names.temporary) == 0) scan.tempFileTaken = 1;
    ++scan.entryCount;
  }
  // A directory that cannot be read is not an empty one: taken for empty, its stored files would
  // all be listed as deleted and their records dropped.
  if (search.Unreadable()) {
    ReportPath(reporter, "Can't read directory - ", path);
    scan.unreadable = true;
  }
  search.Close();

  if (!leftoverTemporary.empty()) DeleteFile((std::string(path) + leftoverTemporary).c_str());
  return scan;
}
