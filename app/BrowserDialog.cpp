#include "app/BrowserDialog.h"

#include <cstring>
#include <string>

#include "core/ProgramTexts.h"
#include "platform/files/InstalledDrives.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"

namespace {

// Shows path in line 126 and the entries of listing in `DirectoryList`.
void ShowListing(MainDialogState& dialog, const char* path, const SubdirectoryListing& listing) {
  TDialog& window = *dialog.window;
  window.SetItemText(kIdBrowsePath, path);
  window.ResetContent(kIdDirectoryList);
  for (const std::string& entry : listing.entries) window.AddString(kIdDirectoryList, entry.c_str());
}

// Copies BrowsePathOf(text) into `BrowsePath`; false (leaving `BrowsePath` as it was) when it
// would not fit.
bool SetBrowsePath(MainDialogState& dialog, const std::string& text) {
  const std::string path = BrowsePathOf(text);
  if (path.empty()) return false;
  std::memcpy(dialog.BrowsePath, path.c_str(), path.size() + 1);
  return true;
}

// The browser's own listings tell in the status line whether the directory could be read.
void ShowBrowseStatus(MainDialogState& dialog, const SubdirectoryListing& listing) {
  if (dialog.view == nullptr) return;
  dialog.view->SetStatusText(listing.unreadable ? kUnreadableDirectoryCaption : kSelectionCaption);
}

}  // namespace

void FillDriveSelector(MainDialogState& dialog) {
  TDialog& window = *dialog.window;
  window.ResetContent(kIdDriveSelector);
  for (const std::string& entry : DriveSelectorEntries()) window.AddString(kIdDriveSelector, entry.c_str());
  int count = window.GetCount(kIdDriveSelector);
  for (int i = 0; i < count; ++i) {
    if (window.GetText(kIdDriveSelector, i)[0] == dialog.BrowsePath[0]) {
      window.SetSelIndex(kIdDriveSelector, i);
      break;
    }
  }
  ShowBrowseStatus(dialog, FillDirectoryList(dialog, dialog.BrowsePath));
}

SubdirectoryListing FillDirectoryList(MainDialogState& dialog, const char* path) {
  // path may be `BrowsePath` itself; everything needed of it is taken before the list changes.
  const std::string directory = path;
  SubdirectoryListing listing = ListSubdirectories(directory.c_str());
  ShowListing(dialog, directory.c_str(), listing);
  return listing;
}

SubdirectoryListing FillDirectoryListFrom(MainDialogState& dialog, const char* path, const Directory& directory,
                                          const DirectoryListing& listed) {
  const std::string shown = path;
  SubdirectoryListing listing = ListSubdirectoriesFrom(shown.c_str(), directory, listed);
  ShowListing(dialog, shown.c_str(), listing);
  return listing;
}

void ChangeDrive(MainDialogState& dialog) {
  if (dialog.Busy) return;
  TDialog& window = *dialog.window;
  int selected = window.GetSelIndex(kIdDriveSelector);
  if (selected == LB_ERR) return;
  std::string entry = window.GetText(kIdDriveSelector, selected);
  if (entry.empty()) return;
  char letter = entry[0];
  std::string root = std::string(1, letter) + ":\\";
  char directory[kPathCapacity];
  std::string browse = root;
  // A drive whose current directory is unknown (gone since start-up) or too long for a path is
  // browsed at its root.
  if (GetDriveCurrentDirectory(letter, directory, sizeof directory)) browse += directory;
  const std::string before = dialog.BrowsePath;
  if (!SetBrowsePath(dialog, browse)) SetBrowsePath(dialog, root);
  // The drive chosen again while the browser shows its current directory goes to its root: a
  // way out of a directory that cannot be read, and a quick way up.
  if (before == dialog.BrowsePath) SetBrowsePath(dialog, root);
  ShowBrowseStatus(dialog, FillDirectoryList(dialog, dialog.BrowsePath));
}

void ChangeDirectory(MainDialogState& dialog) {
  if (dialog.Busy) return;
  TDialog& window = *dialog.window;
  int selected = window.GetSelIndex(kIdDirectoryList);
  if (selected == LB_ERR) return;
  std::string entry = window.GetText(kIdDirectoryList, selected);
  if (entry == kParentEntry) {
    size_t length = std::strlen(dialog.BrowsePath);
    if (length < 2) return;
    for (size_t i = length - 1; i-- > 0;) {
      if (dialog.BrowsePath[i] == '\\') {
        dialog.BrowsePath[i + 1] = '\0';
        break;
      }
    }
  } else {
    std::string path;
    if (!SubdirectoryPath(dialog.BrowsePath, entry, &path)) return;
    if (!FitsPathBuffer(path)) {
      // Too long for a path: the browser stays where it is.
      window.SetSelIndex(kIdDirectoryList, -1);
      return;
    }
    std::memcpy(dialog.BrowsePath, path.c_str(), path.size() + 1);
  }
  ShowBrowseStatus(dialog, FillDirectoryList(dialog, dialog.BrowsePath));
}
