// A check file of any content in a directory of three files: its head is read, its records are
// compared with the files, and when the path's data is written again the new check file holds
// exactly the three files, in name order, in lines that read back.
#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/NameOrder.h"
#include "engine/PathComparison.h"
#include "engine/ReadDirectory.h"
#include "engine/SortFileTable.h"
#include "fuzz/FuzzDialog.h"
#include "fuzz/FuzzRun.h"
#include "tests/support/SplitLines.h"

namespace {

constexpr char kCheckFileOnDrive[] = "data/KORVELIN.CHK";

// The rewritten file holds the three files in name order; the check file itself is written
// back too when a record of it was stored, as a stored record of an engine file is matched
// like any other.
void CheckWrittenFile(const std::string& onDisk) {
  const std::vector<std::string> lines = SplitLines(onDisk, LineEnds::AsStored);
  if (lines.size() < 2 || lines[0] != std::string(kCurrentHead) + "\n") FuzzFailure("rewritten check file head", onDisk);
  std::vector<std::string> names;
  for (size_t k = 2; k < lines.size(); ++k) {
    StoredRecord record;
    if (!ParseRecordLine(lines[k].c_str(), CurrentForm, &record)) FuzzFailure("rewritten record is bad", onDisk);
    names.push_back(record.name);
  }
  if (lines[1] != "\t" + std::to_string(names.size()) + "\n") FuzzFailure("rewritten count", onDisk);
  std::vector<std::string> expected(std::begin(kDataFiles), std::end(kDataFiles));
  if (names.size() == expected.size() + 1) expected.insert(expected.begin() + 2, kCheckFileListedName);
  if (names != expected) FuzzFailure("rewritten records are not the files", onDisk);
}

// How many entries the directory holds, hidden ones too.
size_t EntriesIn(const std::string& directory) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return 0;
  size_t count = 0;
  while (const dirent* entry = readdir(stream)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  closedir(stream);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzDrive& drive = FuzzDrive::Get();
  drive.MakeDataDirectory();
  drive.WriteFile(kCheckFileOnDrive, data, size);
  const std::string before(reinterpret_cast<const char*>(data), size);

  FuzzRun run(EveryPath, SettingsOfLength(size));
  const RunContext& context = run.Context();
  const DirectoryScan scan = ReadDirectory(context.reporter, context.table, kDataPath, context.store.NamesIn(kDataPath, nullptr));
  SortFileTable(context.table, scan.entryCount);
  if (scan.entryCount != sizeof kDataFiles / sizeof kDataFiles[0] + 1 || !scan.checkFileTaken) {
    FuzzFailure("the data directory does not read as made", std::to_string(scan.entryCount));
  }
  const bool stopped = CompareOldPath(context, kDataPath, scan, context.store.FindStoredData(kDataPath, scan));
  if (stopped) FuzzFailure("comparison stopped", "");

  const RunCounters& c = run.counters;
  if (c.current != c.correct + c.changed + c.bad + c.added) FuzzFailure("current is not the sum of its parts", "");
  if (c.current > 4) FuzzFailure("more current files than the directory holds", std::to_string(c.current));

  bool kept = false;
  const std::string after = drive.ReadFile(kCheckFileOnDrive, &kept);
  if (!kept) FuzzFailure("check file lost", before);
  if (after != before) CheckWrittenFile(after);
  // The data files and the check file, nothing else: no temporary left behind.
  if (EntriesIn(drive.Root() + "/data") != sizeof kDataFiles / sizeof kDataFiles[0] + 1) {
    FuzzFailure("temporary left behind", "");
  }
  return 0;
}
