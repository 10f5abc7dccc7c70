/*
 * Builds what one engine run needs without a dialog: a store chosen by storage mode, a path queue
 * kept sorted, and a context tying them to the reporter, settings and counters. The file table and
 * read buffer are made once and reused by later runs.
 */
#include "fuzz/FuzzRun.h"

#include <algorithm>

#include "core/ProgramFiles.h"
#include "engine/EveryPathStore.h"
#include "engine/FileTable.h"
#include "engine/OneFileStore.h"
#include "fuzz/FuzzDialog.h"
#include "report/ResultLists.h"

namespace {

std::unique_ptr<RecordStore> MakeStore(StorageModeValue mode, Reporter& reporter) {
  if (mode == OneFile) {
    return std::make_unique<OneFileStore>(reporter, kWorkPath, CombinedFileName("KORVELIN").c_str());
  }
  return std::make_unique<EveryPathStore>(reporter);
}

FileTable& Table() {
  static FileTable* const table = AllocateFileTable();
  return *table;
}

unsigned char* ReadBuffer() {
  static unsigned char buffer[kReadBufferSize];
  return buffer;
}

}  // namespace

Settings SettingsOfLength(size_t size) {
  Settings settings;
  // A length of 5 (binary 101) sets crc32 and badignore and leaves timeignore off.
  settings.crc32 = size & 1;
  settings.timeignore = (size >> 1) & 1;
  settings.badignore = (size >> 2) & 1;
  settings.readers = 1;
  return settings;
}

// The queue must not be empty: front() has no check, and the result is true in every case.
bool FuzzPathQueue::TakeNext(std::string* path) {
  *path = paths_.front();
  paths_.erase(paths_.begin());
  return true;
}

void FuzzPathQueue::Add(const std::string& path) {
  paths_.insert(std::upper_bound(paths_.begin(), paths_.end(), path), path);
}

FuzzRun::FuzzRun(StorageModeValue mode, const Settings& runSettings)
    : settings(runSettings),
      store_((FuzzDrive::Get(), MakeStore(mode, reporter))),
      context_{reporter, *store_, Table(), ReadBuffer(), settings, counters} {
  reporter.errorsCapacity = kResultListCapacity;
}

FuzzRun::~FuzzRun() = default;
