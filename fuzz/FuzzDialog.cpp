/*
 * Gives the fuzz targets a private drive and a main dialog without a window. The first
 * FuzzDrive::Get makes a scratch directory, installs it as the drive and has the program take its
 * working directory inside it; targets then write inputs there and read results back. A FuzzDialog
 * brings the drive up itself and builds its dialog on a silent renderer. Failed set-up checks and
 * broken properties both end in FuzzFailure, which aborts the process.
 */
#include "fuzz/FuzzDialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileTable.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathMapping.h"
#include "platform/files/WorkingDirectory.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Renderer.h"
#include "resources/MainDialogTemplate.h"
#include "resources/ProgramTemplates.h"

namespace {

const char* InstallTemplates() {
  // The static's initializer runs once per process, however many dialogs are made. FuzzDialog
  // calls this in its initializer list, so the templates are installed before dialog_ is
  // constructed from the returned name.
  static const bool installed = [] {
    InstallDialogTemplates(ProgramDialogTemplates());
    return true;
  }();
  (void)installed;
  return kMainDialogName;
}

std::string MakeScratchDirectory() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/korvelin-fuzz-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) FuzzFailure("cannot make the scratch directory", pattern);
  return pattern;
}

}  // namespace

const FuzzDrive& FuzzDrive::Get() {
  static const FuzzDrive drive;
  return drive;
}

FuzzDrive::FuzzDrive() : root_(MakeScratchDirectory()) {
  // Packed dates and times come out the same on every machine.
  setenv("TZ", "UTC", 1);
  tzset();
  const std::string work = root_ + "/" + kWorkOnDrive;
  if (mkdir(work.c_str(), 0755) != 0) FuzzFailure("cannot make the working directory", work);
  InstallDriveTable(DriveTable::FromMounts({MountEntry{root_, "ext4", "", false}}, work));
  ClearPathMappingCache();
  // The program takes its working directory from the process's current directory when it first
  // needs it. The fuzzing process itself stays where it was started (libFuzzer's corpus and
  // artifact paths may be relative to it): it goes to c:\work\ only while that is taken.
  const int started = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (started < 0 || chdir(work.c_str()) != 0) FuzzFailure("cannot enter the working directory", work);
  // This call makes the program take its working directory, so it has to stand between the chdir
  // and the fchdir.
  const bool taken = WorkingDirectory() != nullptr;
  if (fchdir(started) != 0) FuzzFailure("cannot go back to the directory the fuzzer started in", "");
  close(started);
  if (!taken || WorkingDirectoryDrivePath() != kWorkPath) {
    FuzzFailure("the working directory is not c:\\work\\", WorkingDirectoryDrivePath());
  }
  // The scratch directory goes away with the process, also when the fuzzer ends it by exit().
  static std::string removal;
  // atexit takes a plain function, which can capture nothing, so the path travels in a static. It
  // is constructed before the handler is registered and is therefore still alive when the handler
  // runs.
  removal = root_;
  std::atexit([] {
    std::string command = "rm -rf '" + removal + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", removal.c_str());
  });
}

void FuzzDrive::WriteFile(const char* name, const uint8_t* data, size_t size) const {
  const std::string path = root_ + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) FuzzFailure("cannot write", path);
  size_t done = 0;
  // write may take only part: of 10 bytes, 4 taken leave 6 to write from data + 4. A result of 0
  // counts as failure, so the loop cannot spin. With size 0 the file is simply left empty.
  while (done < size) {
    ssize_t written = write(fd, data + done, size - done);
    if (written <= 0) FuzzFailure("cannot write", path);
    done += static_cast<size_t>(written);
  }
  close(fd);
}

std::string FuzzDrive::ReadFile(const char* name, bool* exists) const {
  const std::string path = root_ + "/" + name;
  std::string content;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (exists != nullptr) *exists = fd >= 0;
  if (fd < 0) return content;
  char block[8192];
  for (;;) {
    ssize_t got = read(fd, block, sizeof block);
    // A file of 10000 bytes comes as blocks adding up to that length, then a read of 0 ends the
    // loop.
    if (got <= 0) break;
    content.append(block, static_cast<size_t>(got));
  }
  close(fd);
  return content;
}

bool FuzzDrive::Exists(const char* name) const {
  struct stat status {};
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  return lstat((root_ + "/" + name).c_str(), &status) == 0;
}

void FuzzDrive::RemoveFile(const char* name) const { unlink((root_ + "/" + name).c_str()); }

// The result is ignored because a directory that is already there is fine.
void FuzzDrive::MakeDirectory(const char* name) const { mkdir((root_ + "/" + name).c_str(), 0755); }

void FuzzDrive::MakeDataDirectory() const {
  static bool made = false;
  if (made) return;
  made = true;
  // Listed names in mixed case: the stored names are the lower-cased ones of kDataFiles.
  static const struct {
    const char* listedName;
    const char* content;
    time_t modified;
  } files[] = {
      {"A", "123456789", 946684800},           // 1 January 2000, 00:00:00
      {"b.txt", "", 946684798},                // 31 December 1999, 23:59:58
      {"Zed", "korvelin\r\n", 3471292800},   // 1 January 2080
  };
  const std::string directory = root_ + "/data";
  mkdir(directory.c_str(), 0755);
  for (const auto& file : files) {
    const std::string path = directory + "/" + file.listedName;
    const std::string relative = std::string("data/") + file.listedName;
    WriteFile(relative.c_str(), reinterpret_cast<const uint8_t*>(file.content), std::strlen(file.content));
    // Set after the content, since writing would move the modification time to now.
    const timespec times[2] = {{file.modified, 0}, {file.modified, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) FuzzFailure("cannot set the time of", path);
  }
}

FuzzDialog::FuzzDialog() : dialog_(nullptr, InstallTemplates()) {
  FuzzDrive::Get();
  renderer_.SetEchoMessageBoxes(false);
  // The renderer has to be in place before dialog_.Create below. With two dialogs alive, the later
  // one's renderer is current.
  SetRenderer(&renderer_);
  window = &dialog_;
  process = &processValues;
  view = this;
  std::snprintf(processValues.WorkDirectory, sizeof processValues.WorkDirectory, "%s", kWorkPath);
  static FileTable* const table = AllocateFileTable();
  static unsigned char readBuffer[kReadBufferSize];
  // The table and the buffer are static: dialogs share them and they outlast each input.
  processValues.fileTable = table;
  processValues.ReadBuffer = readBuffer;
  dialog_.Create();
  for (int& enabled : listEnabled) enabled = 1;
}

// Runs before renderer_ is destroyed, so no pointer to it stays installed.
FuzzDialog::~FuzzDialog() { SetRenderer(nullptr); }

const ListEntries& FuzzDialog::Entries(int id) const {
  static const ListEntries none;
  const Control* control = dialog_.FindControl(id);
  return control != nullptr && control->IsList() ? control->entries : none;
}

void FuzzFailure(const char* what, const std::string& detail) {
  std::fprintf(stderr, "property failed: %s: %s\n", what, detail.c_str());
  // libFuzzer catches the abort signal and saves the input that led here.
  std::abort();
}
