// A combined file of any content as the old data of a OneFile run over the path list c:\ and
// c:\data\ (working directory c:\work\): the run walks its sections, compares the section of
// c:\data\ with its three files, and puts in place a new combined file that holds exactly the
// sections of this run, in lines that read back. The old file is either replaced by that one
// or, when the run could not finish, left exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/RunDriver.h"
#include "fuzz/FuzzDialog.h"
#include "fuzz/FuzzRun.h"
#include "tests/support/SplitLines.h"

namespace {

constexpr char kCombinedOnDrive[] = "work/KORVELIN.ALL";

void CheckWrittenFile(const std::string& onDisk, const std::string& old) {
  const std::vector<std::string> lines = SplitLines(onDisk, LineEnds::AsStored);
  const size_t fileCount = sizeof kDataFiles / sizeof kDataFiles[0];
  // The drive root holds directories only: as a new path it writes nothing, as an old one an
  // empty section.
  size_t next = 1;
  if (lines.size() > 1 && lines[1] == "\t0\tc:\\\n") ++next;
  const std::string sectionHead = "\t" + std::to_string(fileCount) + "\t" + kDataPath + "\n";
  if (lines.size() != next + 1 + fileCount || lines[0] != std::string(kCurrentHead) + "\n" ||
      lines[next] != sectionHead) {
    FuzzFailure("new combined file", onDisk + "\nfrom\n" + old);
  }
  for (size_t k = 0; k < fileCount; ++k) {
    StoredRecord record;
    if (!ParseRecordLine(lines[next + 1 + k].c_str(), CurrentForm, &record) ||
        std::strcmp(record.name, kDataFiles[k]) != 0) {
      FuzzFailure("written records are not the files", onDisk);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzDrive& drive = FuzzDrive::Get();
  drive.MakeDataDirectory();
  drive.WriteFile(kCombinedOnDrive, data, size);
  const std::string old(reinterpret_cast<const char*>(data), size);

  FuzzRun run(OneFile, SettingsOfLength(size));
  run.paths.Add("c:\\");
  run.paths.Add(kDataPath);

  RunCheck(run.Context(), run.paths, false, run.outcome);

  const RunCounters& c = run.counters;
  if (c.current != c.correct + c.changed + c.bad + c.added) FuzzFailure("current is not the sum of its parts", "");
  if (drive.Exists("work/KORVELIN.TMP")) FuzzFailure("temporary left behind", "");
  bool kept = false;
  const std::string now = drive.ReadFile(kCombinedOnDrive, &kept);
  if (!kept) FuzzFailure("combined file lost", old);
  if (run.Failed() || run.outcome.stoppedEarly || run.outcome.couldNotStart || run.outcome.storeFailed) {
    if (now != old) FuzzFailure("a run that did not finish changed the combined file", old);
    return 0;
  }
  CheckWrittenFile(now, old);
  return 0;
}
