#include "tests/engine/EngineFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>

#include "engine/FileTable.h"
#include "platform/files/DriveTable.h"
#include "platform/files/PathMapping.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "report/ResultLists.h"

EngineFixture::EngineFixture() {
  setenv("TZ", "UTC", 1);
  tzset();
  InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "", false}}, root.Path().string()));
  ClearPathMappingCache();
  dialog.processValues.fileTable = AllocateFileTable();
  dialog.processValues.ReadBuffer = new unsigned char[kReadBufferSize];
  std::snprintf(dialog.processValues.WorkDirectory, sizeof dialog.processValues.WorkDirectory, "c:\\work\\");
}

EngineFixture::~EngineFixture() {
  FreeFileTable(dialog.processValues.fileTable);
  delete[] dialog.processValues.ReadBuffer;
  ClearPathMappingCache();
}

std::string EngineFixture::DrivePath(const std::string& relative) {
  std::string path = "c:\\";
  for (char c : relative) path += c == '/' ? '\\' : c;
  if (!relative.empty()) path += '\\';
  return path;
}

std::string EngineFixture::Write(const std::string& relative, const std::string& content) {
  return root.WriteFile(relative, content).string();
}

void EngineFixture::SetTime(const std::string& relative, int64_t unixSeconds) {
  const timespec times[2] = {{static_cast<time_t>(unixSeconds), 0}, {static_cast<time_t>(unixSeconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root.Path() / relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
}

void EngineFixture::MakeDirectory(const std::string& relative) {
  std::filesystem::create_directories(root.Path() / relative);
}

std::vector<std::string> EngineFixture::Entries(int category) const {
  return dialog.Entries(ResultListIds[category]);
}

std::vector<std::string> EngineFixture::AllEntries() const {
  std::vector<std::string> all;
  for (int category = 0; category < kResultCategoryCount; ++category) {
    for (const std::string& entry : Entries(category)) all.push_back(std::to_string(category) + ":" + entry);
  }
  return all;
}

long EngineFixture::RunInApplication(const std::function<void()>& work, const std::function<void()>& onPump) {
  struct PumpApplication : TApplication {
    void InitMainWindow() override { SetMainWindow(new TFrameWindow(nullptr, "engine", nullptr, false)); }
  };
  long pumps = 0;
  bool working = false;
  dialog.renderer.onPump = [&](TApplication&) {
    if (!working) return;
    ++pumps;
    if (onPump) onPump();
  };
  dialog.renderer.onWait = [&](TApplication& application) {
    working = true;
    work();
    working = false;
    application.GetMainWindow()->Destroy();
  };
  PumpApplication application;
  application.Run();
  dialog.renderer.onPump = nullptr;
  dialog.renderer.onWait = nullptr;
  return pumps;
}

std::string OnDisk(const std::string& text) {
  std::string disk;
  for (char c : text) {
    if (c == '\n') disk += '\r';
    disk += c;
  }
  return disk;
}
