// A path list file of any content: loading keeps every entry a path that ends in a backslash
// and fits a path buffer, reports at most the improper-format message, and what Save Paths then
// writes loads back silently as the same switches and the same paths, in the list's name order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/PathListDialog.h"
#include "fuzz/FuzzDialog.h"
#include "platform/system/StringCompare.h"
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

std::vector<std::string> Texts(const ListEntries& entries) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < entries.Size(); ++i) texts.push_back(entries.At(i));
  return texts;
}

// Whether the file changes entry on its way out and back in: a path longer than a drive root
// is written without its trailing backslash, so one that ends in two backslashes loses one.
bool ChangesOnReadBack(const std::string& entry) { return entry.size() > 3 && entry.ends_with("\\\\"); }

// What the file writes for an entry and the reader makes of it again.
std::string ReadBack(const std::string& entry) {
  std::string line = entry.size() > 3 ? entry.substr(0, entry.size() - 1) : entry;
  if (line.empty() || line.back() != '\\') line.push_back('\\');
  return line;
}

// The list that loading the saved file must give: the saved entries as they read back, put in
// the list's name order as its sorted insertion of each in turn does (equal names keep their
// order). The saved list is in that order already, so it stays as it is unless an entry changes.
std::vector<std::string> ExpectedReload(const ListEntries& saved) {
  std::vector<std::string> expected;
  expected.reserve(saved.Size());
  for (size_t i = 0; i < saved.Size(); ++i) expected.push_back(ReadBack(saved.At(i)));
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) < 0;
  });
  return expected;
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
  const ListEntries& loaded = first.Entries(kIdPathList);
  bool changes = false;
  for (size_t i = 0; i < loaded.Size(); ++i) {
    const std::string& entry = loaded.At(i);
    if (entry.empty() || entry.back() != '\\' || entry.size() >= kPathCapacity) FuzzFailure("loaded entry", entry);
    changes = changes || ChangesOnReadBack(entry);
  }

  if (!SavePathList(first)) FuzzFailure("path list not saved", "");

  FuzzDialog second;
  SetUp(second);
  LoadPathList(second);
  if (!second.MessageBoxes().empty()) FuzzFailure("saved file is improper", drive.ReadFile(kPathListOnDrive));
  if (second.Recursive != first.Recursive || second.StorageMode != first.StorageMode) {
    FuzzFailure("switches do not read back", drive.ReadFile(kPathListOnDrive));
  }
  const ListEntries& reloaded = second.Entries(kIdPathList);
  bool same = reloaded.Size() == loaded.Size();
  if (same && !changes) {
    for (size_t i = 0; i < loaded.Size() && same; ++i) same = reloaded.At(i) == loaded.At(i);
  } else if (same) {
    same = ExpectedReload(loaded) == Texts(reloaded);
  }
  if (!same) FuzzFailure("paths do not read back", Joined(ExpectedReload(loaded)) + " / " + Joined(Texts(reloaded)));
  return 0;
}
