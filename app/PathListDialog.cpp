#include "app/PathListDialog.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/BrowserDialog.h"
#include "core/ProgramTexts.h"
#include "paths/DriveBrowser.h"
#include "paths/PathListRules.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"

namespace {

// Disabled in this order while the list is expanded, and enabled again in the same order.
constexpr int kExpansionDisabledIds[] = {kIdBegin, kIdAddPath, kIdDriveSelector,
                                         kIdDirectoryList, kIdAdvancedOptions};

void EnableExpansionControls(TDialog& window, bool enable) {
  for (int id : kExpansionDisabledIds) window.EnableItem(id, enable);
}

void ReportCaseTwin(MainDialogState& dialog, const std::string& path) {
  ShowMessageBox(dialog.window, (kCaseTwinMessage + path).c_str(), kErrorTitle);
}

void ReportTooLong(MainDialogState& dialog, const std::string& path) {
  std::string text = std::string(kPathTooLongMessage) + " " + path.substr(0, kPathTooLongShown);
  ShowMessageBox(dialog.window, text.c_str(), kErrorTitle);
}

// What an expansion has reported once and does not report again.
struct ExpansionReports {
  bool tooLong = false;
  bool caseTwin = false;
};

// Inserts the subdirectories listed in `DirectoryList` for `BrowsePath`, except the case twins of
// listing. False when an insertion failed (and was reported), which ends the expansion.
bool InsertListedSubdirectories(MainDialogState& dialog, const SubdirectoryListing& listing,
                                ExpansionReports* reports) {
  TDialog& window = *dialog.window;
  int count = window.GetCount(kIdDirectoryList);
  std::string subdirectory;
  for (int j = 0; j < count; ++j) {
    std::string entry = window.GetText(kIdDirectoryList, j);
    // Skips the parent entry, which only a directory other than a drive root has, at entry 0.
    if (!SubdirectoryPath(dialog.BrowsePath, entry, &subdirectory)) continue;
    if (listing.IsTwin(entry)) {
      if (!reports->caseTwin) ReportCaseTwin(dialog, subdirectory);
      reports->caseTwin = true;
      continue;
    }
    if (!FitsPathBuffer(subdirectory)) {
      if (!reports->tooLong) ReportTooLong(dialog, subdirectory);
      reports->tooLong = true;
      continue;
    }
    int result = InsertPath(dialog, subdirectory.c_str());
    if (result == LB_ERRSPACE) {
      ShowMessageBox(dialog.window, kListOutOfSpaceMessage, kErrorTitle);
      return false;
    }
    if (result < 0) {
      ShowMessageBox(dialog.window, kListErrorMessage, kErrorTitle);
      return false;
    }
  }
  return true;
}

}  // namespace

int InsertPath(MainDialogState& dialog, const char* path) {
  return dialog.window->AddString(kIdPathList, path);
}

void AddPath(MainDialogState& dialog) {
  char path[kPathCapacity];
  std::memcpy(path, dialog.BrowsePath, sizeof path);
  // A path through a directory with a case twin would name either of them: it is not added.
  const std::string twin = FirstCaseTwinDirectory(path);
  if (!twin.empty()) {
    ReportCaseTwin(dialog, twin);
    return;
  }
  InsertPath(dialog, path);
  RemoveRedundantPaths(dialog);
}

void RemoveRedundantPaths(MainDialogState& dialog) {
  TDialog& window = *dialog.window;
  if (window.GetCount(kIdPathList) < 2) return;
  std::string kept = window.GetText(kIdPathList, 0);
  int i = 1;
  while (i < window.GetCount(kIdPathList)) {
    std::string entry = window.GetText(kIdPathList, i);
    if (IsRedundantPath(entry, kept, dialog.Recursive != 0)) {
      window.DeleteString(kIdPathList, i);
      continue;
    }
    kept = std::move(entry);
    ++i;
  }
}

void DeleteSelectedPath(MainDialogState& dialog) {
  if (dialog.Busy) {
    // A click while busy removes nothing; it must leave nothing selected either, or a later
    // click on the same entry would change no selection and could never remove it.
    if (dialog.window->GetSelIndex(kIdPathList) != LB_ERR) dialog.window->SetSelIndex(kIdPathList, -1);
    return;
  }
  int selected = dialog.window->GetSelIndex(kIdPathList);
  if (selected == LB_ERR) return;
  dialog.window->DeleteString(kIdPathList, selected);
}

void ToggleRecursive(MainDialogState& dialog) {
  // Switched on again inside an expansion that has not ended yet: a further switch off would
  // start a second expansion inside the first, so the click is ignored.
  if (dialog.pumpingLoops > 0 && dialog.Recursive) return;
  TDialog& window = *dialog.window;
  // A toggle nested in an expansion leaves Busy set for the expansion around it.
  int wasBusy = dialog.Busy;
  dialog.Busy = 1;
  dialog.Recursive = dialog.Recursive ? 0 : 1;
  window.SetCheck(kIdRecursive, dialog.Recursive);
  if (dialog.Recursive) {
    RemoveRedundantPaths(dialog);
  } else {
    EnableExpansionControls(window, false);
    ExpandPathList(dialog);
    if (!window.IsWindow()) return;  // Closed during the expansion: nothing is left to restore.
    EnableExpansionControls(window, true);
  }
  dialog.Busy = wasBusy;
}

void ExpandPathList(MainDialogState& dialog) {
  TDialog& window = *dialog.window;
  char remembered[kPathCapacity];
  std::memcpy(remembered, dialog.BrowsePath, sizeof remembered);
  ExpansionReports reports;
  bool lastPath = false;
  for (int i = 0; !lastPath && !dialog.Recursive && i < window.GetCount(kIdPathList); ++i) {
    std::string entry = window.GetText(kIdPathList, i);
    if (!FitsPathBuffer(entry)) continue;  // Only a hand-edited path list file holds such texts.
    std::memcpy(dialog.BrowsePath, entry.c_str(), entry.size() + 1);
    const SubdirectoryListing listing = FillDirectoryList(dialog, dialog.BrowsePath);
    lastPath = !InsertListedSubdirectories(dialog, listing, &reports);
    ++dialog.pumpingLoops;
    PumpWaitingMessages();
    --dialog.pumpingLoops;
    if (!window.IsWindow()) return;
  }
  std::memcpy(dialog.BrowsePath, remembered, sizeof remembered);
  FillDirectoryList(dialog, dialog.BrowsePath);
}

int DialogPathList::PathCount() const { return dialog_.window->GetCount(kIdPathList); }

bool DialogPathList::PathAt(int index, std::string* path) const {
  char entry[kPathCapacity];
  const int length = dialog_.window->GetText(kIdPathList, index, entry, sizeof entry);
  if (length < 0 || static_cast<size_t>(length) >= sizeof entry) return false;
  path->assign(entry, static_cast<size_t>(length));
  return true;
}

void DialogPathList::InsertPaths(std::vector<std::string> paths) {
  dialog_.window->AddStrings(kIdPathList, std::move(paths));
}

void DialogPathList::ShowMessage(const char* text, const char* title) {
  ShowMessageBox(dialog_.window, text, title);
}

PathListLoad LoadPathList(MainDialogState& dialog) {
  DialogPathList list(dialog);
  return LoadPathList(dialog, list);
}

bool SavePathList(MainDialogState& dialog) {
  DialogPathList list(dialog);
  return SavePathList(dialog, list);
}

void ToggleSavePaths(MainDialogState& dialog) {
  dialog.SavePaths = dialog.SavePaths ? 0 : 1;
  dialog.window->SetCheck(kIdSavePaths, dialog.SavePaths);
}
