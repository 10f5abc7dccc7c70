// A path list file of any content: loading keeps every entry a path that ends in a backslash
// and fits a path buffer, reports at most the improper-format message, and what Save Paths then
// writes loads back silently as the same switches and the same paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/PathListDialog.h"
#include "fuzz/FuzzDialog.h"
#include "resources/ControlIds.h"

namespace {

constexpr char kPathListOnDrive[] = "work/KORVELIN.PTH";

constexpr char kImproperFormat[] =
    "KORVELIN.PTH file improper format - it will be          overwritten if Save Paths is set";

// The start values the main dialog's set-up gives before loading, for the default profile.
void SetUp(FuzzDialog& dialog) {
  std::snprintf(dialog.processValues.ProfileName, sizeof dialog.processValues.ProfileName, "KORVELIN");
  BuildPathFileName(dialog);
  dialog.Recursive = 1;
  dialog.StorageMode = EveryPath;
  dialog.SavePaths = 1;
}

std::string Joined(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += "[" + entry + "]";
  return text;
}

// What the file writes for an entry and the reader makes of it again.
std::string ReadBack(const std::string& entry) {
  std::string line = entry.size() > 3 ? entry.substr(0, entry.size() - 1) : entry;
  if (line.empty() || line.back() != '\\') line.push_back('\\');
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzDrive& drive = FuzzDrive::Get();
  drive.WriteFile(kPathListOnDrive, data, size);

  FuzzDialog first;
  SetUp(first);
  LoadPathList(first);
  for (const MessageBoxRecord& box : first.MessageBoxes()) {
    if (box.text != kImproperFormat || box.title != "KORVELIN.PTH Error") FuzzFailure("unexpected message", box.text);
  }
  if (first.MessageBoxes().size() > 1) FuzzFailure("more than one message", "");
  std::vector<std::string> loaded = first.Entries(kIdPathList);
  for (const std::string& entry : loaded) {
    if (entry.empty() || entry.back() != '\\' || entry.size() >= kPathCapacity) FuzzFailure("loaded entry", entry);
  }

  if (!SavePathList(first)) FuzzFailure("path list not saved", "");
  const std::string written = drive.ReadFile(kPathListOnDrive);

  FuzzDialog second;
  SetUp(second);
  LoadPathList(second);
  if (!second.MessageBoxes().empty()) FuzzFailure("saved file is improper", written);
  if (second.Recursive != first.Recursive || second.StorageMode != first.StorageMode) {
    FuzzFailure("switches do not read back", written);
  }
  std::vector<std::string> expected;
  for (const std::string& entry : loaded) expected.push_back(ReadBack(entry));
  std::vector<std::string> reloaded = second.Entries(kIdPathList);
  std::sort(expected.begin(), expected.end());
  std::sort(reloaded.begin(), reloaded.end());
  if (expected != reloaded) FuzzFailure("paths do not read back", Joined(expected) + " / " + Joined(reloaded));
  return 0;
}
