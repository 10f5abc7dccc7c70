#include "app/ExpandCurrentPath.h"

#include <algorithm>

#include "app/BrowserDialog.h"
#include "app/DialogReporter.h"
#include "app/PathListDialog.h"
#include "engine/ReadDirectory.h"
#include "platform/system/StringCompare.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowConstants.h"
#include "report/ResultLists.h"
#include "resources/ControlIds.h"

void ExpandCurrentPath(MainDialogState& dialog, const Directory& directory, const DirectoryListing& listed,
                       std::unordered_set<std::string>* told) {
  TDialog& window = *dialog.window;
  // The current path is copied first: the list operations below leave `BrowsePath` alone, but
  // the subdirectory paths are built from it.
  const std::string current = dialog.BrowsePath;
  const SubdirectoryListing listing = FillDirectoryListFrom(dialog, current.c_str(), directory, listed);
  // Left out of the path list, their trees are not checked: that is said, as for files, in name
  // order.
  std::vector<std::string> unstorable = listing.unstorableNames;
  std::sort(unstorable.begin(), unstorable.end());
  DialogReporter reporter(dialog);
  for (const std::string& name : unstorable) {
    if (told == nullptr || told->insert(current + name).second) ReportUnstorableName(reporter, current.c_str(), name.c_str());
  }
  const int count = window.GetCount(kIdDirectoryList);
  std::vector<std::string> subdirectories;
  for (int i = IsDriveRoot(current.c_str()) ? 0 : 1; i < count; ++i) {
    std::string entry = window.GetText(kIdDirectoryList, i);
    // The list shows a case twin under its real name; the walk knows twins by the path text
    // all their spellings share, and names each of them in the Errors list once.
    if (listing.IsTwin(entry)) LowerCaseAZ(entry.data());
    std::string subdirectory;
    if (SubdirectoryPath(current.c_str(), entry, &subdirectory)) {
      subdirectories.push_back(std::move(subdirectory));
    }
  }
  InsertSubdirectories(dialog, current, subdirectories);
}

void InsertSubdirectories(MainDialogState& dialog, const std::string& current,
                          const std::vector<std::string>& subdirectories) {
  for (const std::string& subdirectory : subdirectories) {
    if (!FitsPathBuffer(subdirectory)) {
      const std::string message =
          kRunPathTooLongMessage + subdirectory.substr(0, kRunPathTooLongShown);
      AddResultEntry(dialog, ResultErrors, message.c_str());
      continue;
    }
    const int result = InsertPath(dialog, subdirectory.c_str());
    if (result == LB_ERRSPACE) {
      AddResultEntry(dialog, ResultErrors, ("Out of space when expanding " + current).c_str());
      return;
    }
    if (result < 0) {
      AddResultEntry(dialog, ResultErrors, kListErrorMessage);
      return;
    }
  }
}
