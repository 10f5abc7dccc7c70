/*
 * Builds the world an engine test runs in and takes it down again. The constructor fixes the time
 * zone, maps drive c: onto the temporary directory, fills the process values and then makes a
 * store, which needs the reporter and the working directory to be ready. Helpers turn names below
 * the drive root into drive-form or real paths.
 */
#include "tests/engine/EngineFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>

#include "engine/EveryPathStore.h"
#include "engine/FileTable.h"
#include "engine/OneFileStore.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathMapping.h"

EngineFixture::EngineFixture() {
  setenv("TZ", "UTC", 1);
  tzset();
  InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "", false}}, root.Path().string()));
  // Paths resolved under another drive table must not answer for this test's directory, so the
  // cache is emptied after the table is installed.
  ClearPathMappingCache();
  process.fileTable = AllocateFileTable();
  process.ReadBuffer = new unsigned char[kReadBufferSize];
  std::snprintf(process.WorkDirectory, sizeof process.WorkDirectory, "c:\\work\\");
  UseStore(EveryPath);
}

EngineFixture::~EngineFixture() {
  store.reset();
  FreeFileTable(process.fileTable);
  delete[] process.ReadBuffer;
  ClearPathMappingCache();
}

void EngineFixture::UseStore(StorageModeValue mode) {
  if (mode == OneFile) {
    store = std::make_unique<OneFileStore>(reporter, process.WorkDirectory, "KORVELIN.ALL");
  } else {
    store = std::make_unique<EveryPathStore>(reporter);
  }
}

std::string EngineFixture::DrivePath(const std::string& relative) {
  std::string path = "c:\\";
  // "a/b" becomes "c:\a\b\", while "" stays "c:\" without a second backslash.
  for (char c : relative) path += c == '/' ? '\\' : c;
  if (!relative.empty()) path += '\\';
  return path;
}

std::string EngineFixture::Write(const std::string& relative, const std::string& content) {
  return root.WriteFile(relative, content).string();
}

void EngineFixture::SetTime(const std::string& relative, int64_t unixSeconds) {
  const timespec times[2] = {{static_cast<time_t>(unixSeconds), 0}, {static_cast<time_t>(unixSeconds), 0}};
  // A failed assertion leaves only this helper, and the calling test goes on. A symbolic link gets
  // the time itself, not its target.
  ASSERT_EQ(utimensat(AT_FDCWD, (root.Path() / relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
}

void EngineFixture::MakeDirectory(const std::string& relative) {
  std::filesystem::create_directories(root.Path() / relative);
}

std::vector<std::string> EngineFixture::AllEntries() const {
  std::vector<std::string> all;
  for (int category = 0; category < kResultCategoryCount; ++category) {
    for (const std::string& entry : Entries(category)) all.push_back(std::to_string(category) + ":" + entry);
  }
  return all;
}

long EngineFixture::CountingPumps(const std::function<void()>& work, const std::function<void()>& onPump) {
  const long before = reporter.pumps;
  reporter.onPump = onPump;
  work();
  // The hook often captures the caller's locals by reference, so it must not outlive this call.
  reporter.onPump = nullptr;
  return reporter.pumps - before;
}

std::string OnDisk(const std::string& text) {
  std::string disk;
  for (char c : text) {
    if (c == '\n') disk += '\r';
    disk += c;
  }
  return disk;
}
