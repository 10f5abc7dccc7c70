// Writes the seed corpus of every fuzz target: stored files made by the program's own writers
// over small real directories, plus the older record form, which the program reads but never
// writes, in the layout its readers expect.
//
//   fuzz_seeds <corpus directory>   (one subdirectory per target is filled)
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/DialogRun.h"
#include "app/PathListDialog.h"
#include "engine/CombinedFile.h"
#include "engine/PathComparison.h"
#include "engine/ReadDirectory.h"
#include "engine/RunDriver.h"
#include "engine/SortFileTable.h"
#include "fuzz/FuzzDialog.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/PrivateProfile.h"
#include "store/Settings.h"
#include "tests/support/SplitLines.h"

namespace {

std::string corpus;
// Runs on across all targets, so a target's seed numbers have gaps but no file name occurs twice
// in one run.
int seedNumber = 0;

// Writes content as the target's next seed, the first being seed-001. The result of mkdir is not
// looked at because the directory exists from the target's second seed on; a directory that really
// could not be made shows up when fopen fails. A rerun counts from 1 again and overwrites the
// earlier files.
void WriteSeed(const char* target, const std::string& content) {
  const std::string directory = corpus + "/" + target;
  mkdir(directory.c_str(), 0755);
  char name[32];
  std::snprintf(name, sizeof name, "/seed-%03d", ++seedNumber);
  FILE* file = std::fopen((directory + name).c_str(), "wb");
  if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    FuzzFailure("cannot write seed", directory + name);
  }
  std::fclose(file);
}

// A directory c:\seed\ whose names and times cover what record lines must carry.
void MakeSeedDirectory(const FuzzDrive& drive) {
  // The content is a std::string so that its size is stored with it: one file holds a zero byte,
  // for which the length 4 has to be given, and another is empty.
  static const struct {
    const char* name;
    std::string content;
    time_t modified;
  } files[] = {
      {"Readme.TXT", "read me first\n", 315532800},          // 1 January 1980
      {"name with blanks", "x", 946684798},                   // 31 December 1999, 23:59:58
      {"noon", "123456789", 946728000},                       // 1 January 2000, 12:00:00
      {"tab\tin name", "", 1700000000},
      {"caf\xc3\xa9.doc", std::string("\xff\xfe\x00\x01", 4), 3471292800},  // 2080
      {"last_2107", "z", 4354819198},                        // 31 December 2107, 23:59:58
  };
  mkdir((drive.Root() + "/seed").c_str(), 0755);
  for (const auto& file : files) {
    const std::string relative = std::string("seed/") + file.name;
    drive.WriteFile(relative.c_str(), reinterpret_cast<const uint8_t*>(file.content.data()), file.content.size());
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {{file.modified, 0}, {file.modified, 0}};
    utimensat(AT_FDCWD, (drive.Root() + "/" + relative).c_str(), times, 0);
  }
  // A 200-character name makes a long record line. Its time is not set, so this record's date and
  // time differ from one corpus build to the next.
  const std::string longName(200, 'n');
  drive.WriteFile(("seed/" + longName).c_str(), reinterpret_cast<const uint8_t*>("long"), 4);
}

// Reads path into the context's file table and sorts the entries found. The sort reaches the table
// through the dialog, so context must come from a DialogRun over that same dialog.
// scan->entryCount limits the sort to the entries this scan filled.
void ScanAndSort(FuzzDialog& dialog, const RunContext& context, const char* path, DirectoryScan* scan) {
  *scan = ReadDirectory(context.reporter, context.table, path, context.store.NamesIn(path, nullptr));
  SortFileTable(*dialog.processValues.fileTable, scan->entryCount);
}

void CheckFileSeeds(const FuzzDrive& drive) {
  for (int crc = 0; crc < 2; ++crc) {
    for (const char* path : {kDataPath, "c:\\seed\\"}) {
      // Turns the drive path into one relative to the drive's root: "c:\seed\" has 8 characters,
      // so 4 are taken from offset 3, giving "seed/KORVELIN.CHK". The check file of an earlier
      // pass is removed so that the path is recorded as new.
      const std::string relative = std::string(path + 3, std::strlen(path) - 4) + "/KORVELIN.CHK";
      drive.RemoveFile(relative.c_str());
      FuzzDialog dialog;
      dialog.StorageMode = EveryPath;
      dialog.processValues.settings.crc32 = crc;
      DirectoryScan scan;
      DialogRun run(dialog, dialog.counters);
      ScanAndSort(dialog, run.Context(), path, &scan);
      RecordNewPath(run.Context(), path, scan);
      const std::string written = drive.ReadFile(relative.c_str());
      WriteSeed("check_file", written);
      std::vector<std::string> lines = SplitLines(written, LineEnds::AsStored);
      // The first two lines are the head and the count; each line after them becomes a record seed
      // with its line end as stored.
      for (size_t k = 2; k < lines.size(); ++k) WriteSeed("record_line", lines[k]);
    }
  }
  // A rewrite after a file vanished and another changed its time.
  drive.RemoveFile("seed/noon");
  // Only the time of Readme.TXT changes, its content stays the same.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, (drive.Root() + "/seed/Readme.TXT").c_str(), times, 0);
  FuzzDialog dialog;
  dialog.StorageMode = EveryPath;
  dialog.processValues.settings.crc32 = 1;
  DirectoryScan scan;
  {
    DialogRun run(dialog, dialog.counters);
    ScanAndSort(dialog, run.Context(), "c:\\seed\\", &scan);
    // The stored data is the check file that the loop's last pass left in c:\seed\. That pass ran
    // with crc32 on, so old records with CRCs are compared here.
    CompareOldPath(run.Context(), "c:\\seed\\", scan, run.Context().store.FindStoredData("c:\\seed\\", scan));
  }
  WriteSeed("check_file", drive.ReadFile("seed/KORVELIN.CHK"));
  drive.RemoveFile("seed/KORVELIN.CHK");
  drive.RemoveFile("data/KORVELIN.CHK");

  // The older form: head "korvelin.chk", the count, then "size date time !checksum name".
  WriteSeed("check_file",
            "korvelin.chk\r\n3\r\n9 1/1/00 12:00:00 AM!477 a\r\n0 12/31/99 11:59:58 PM!0 b.txt\r\n"
            "10 1/1/2080!827 zed\r\n");
  // A name runs to the line end, blanks included; the next seed has a date but no time.
  WriteSeed("record_line", "9 1/1/00 12:00:00 AM!477 name with blanks\n");
  WriteSeed("record_line", "10 1/1/2080!827 dated only\n");
}

void CombinedFileSeeds(const FuzzDrive& drive) {
  drive.RemoveFile("work/KORVELIN.ALL");
  // A first run, a second with CRCs after a file changed, and a third without c:\seed\.
  for (int run = 0; run < 3; ++run) {
    if (run == 1) drive.WriteFile("seed/name with blanks", reinterpret_cast<const uint8_t*>("y"), 1);
    FuzzDialog dialog;
    dialog.StorageMode = OneFile;
    dialog.Recursive = 0;
    dialog.processValues.settings.crc32 = run == 1;
    InsertPath(dialog, kDataPath);
    if (run < 2) InsertPath(dialog, "c:\\seed\\");
    InsertPath(dialog, "c:\\");
    RunDialogCheck(dialog, dialog.counters);
    WriteSeed("combined_file", drive.ReadFile("work/KORVELIN.ALL"));
  }
  // The older form: no head line; each section is the path, the count, the records.
  WriteSeed("combined_file",
            "c:\\data\\\r\n3\r\n9 1/1/00 12:00:00 AM!477 a\r\n0 12/31/99 11:59:58 PM!0 b.txt\r\n"
            "10 1/1/2080!827 zed\r\nc:\\other\\\r\n0\r\n");
  drive.RemoveFile("work/KORVELIN.ALL");
}

void SettingsSeeds(const FuzzDrive& drive) {
  drive.RemoveFile("work/korvelin.ini");
  ProcessValues process;
  std::snprintf(process.WorkDirectory, sizeof process.WorkDirectory, "%s", kWorkPath);
  SaveSettings(process);
  WriteSeed("settings", drive.ReadFile("work/korvelin.ini"));
  std::snprintf(process.ProfileName, sizeof process.ProfileName, "daily");
  process.settings = Settings{1, 0, 1, 0, 1};
  SaveSettings(process);
  WriteSeed("settings", drive.ReadFile("work/korvelin.ini"));
  // A file that other programs share: comments, blanks, other sections and keys.
  const char shared[] = "; shared settings\r\n[Other]\r\nname = value\r\n\r\n[KORVELIN]\r\ncrc32=Yes\r\n"
                        "textout=y\r\nextra=1\r\n[daily]\r\nlogfile = Y \r\n";
  drive.WriteFile("work/korvelin.ini", reinterpret_cast<const uint8_t*>(shared), sizeof shared - 1);
  std::snprintf(process.ProfileName, sizeof process.ProfileName, "KORVELIN");
  SaveSettings(process);
  WriteSeed("settings", drive.ReadFile("work/korvelin.ini"));
  // An editor's byte order mark in front, and a last line that ends in a CR alone.
  WriteSeed("settings", "\xEF\xBB\xBF[KORVELIN]\r\ncrc32=Y\r\nother=N\r");
  drive.RemoveFile("work/korvelin.ini");
}

void PathListSeeds(const FuzzDrive& drive) {
  const std::string longest = "c:\\" + std::string(255, 'd') + "\\";
  const std::vector<std::vector<std::string>> lists = {
      {},
      {"c:\\", "c:\\data\\"},
      {"c:\\a b\\c\\", "d:\\", "d:\\photos\\2024\\", "c:\\readme.dir\\"},
      {longest},
  };
  int mode = 0;
  for (const auto& list : lists) {
    FuzzDialog dialog;
    std::snprintf(dialog.processValues.ProfileName, sizeof dialog.processValues.ProfileName, "KORVELIN");
    BuildPathFileName(dialog);
    dialog.Recursive = mode & 1;
    dialog.StorageMode = (mode & 2) ? OneFile : EveryPath;
    dialog.SavePaths = 1;
    for (const std::string& path : list) InsertPath(dialog, path.c_str());
    SavePathList(dialog);
    WriteSeed("path_list", drive.ReadFile("work/KORVELIN.PTH"));
    ++mode;
  }
  drive.RemoveFile("work/KORVELIN.PTH");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus directory>\n");
    return 2;
  }
  // Must be set before the first WriteSeed, which builds its paths from it. mkdir makes one level
  // only, so the parent directory has to exist.
  corpus = argv[1];
  mkdir(corpus.c_str(), 0755);
  const FuzzDrive& drive = FuzzDrive::Get();
  drive.MakeDataDirectory();
  // The check file and combined file seeds both scan this directory, so it comes before them.
  MakeSeedDirectory(drive);
  CheckFileSeeds(drive);
  CombinedFileSeeds(drive);
  SettingsSeeds(drive);
  PathListSeeds(drive);
  return 0;
}
