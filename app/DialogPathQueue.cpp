/*
 * Feeds the run from the dialog's path list, which shrinks as paths are taken and grows again when
 * Expand inserts subdirectories.
 */
#include "app/DialogPathQueue.h"

#include <cstdio>

#include "app/ExpandCurrentPath.h"
#include "platform/ui/Dialog.h"
#include "report/ResultLists.h"
#include "resources/ControlIds.h"

size_t DialogPathQueue::Count() const {
  const int count = dialog_.window->GetCount(kIdPathList);
  // A negative count would become a huge size_t, so it is treated as empty.
  return count > 0 ? static_cast<size_t>(count) : 0;
}

std::string DialogPathQueue::PathAt(size_t index) const {
  return dialog_.window->GetText(kIdPathList, static_cast<int>(index));
}

// An entry too long for the path buffer (only possible through a hand-edited path list file) is
// reported and dropped.
bool DialogPathQueue::TakeNext(std::string* path) {
  TDialog& window = *dialog_.window;
  const std::string first = window.GetText(kIdPathList, 0);
  // Deleted before the length check, so a refused entry cannot come up again.
  window.DeleteString(kIdPathList, 0);
  if (first.size() >= sizeof dialog_.BrowsePath) {
    const std::string message = kRunPathTooLongMessage + first.substr(0, kRunPathTooLongShown);
    AddResultEntry(dialog_, ResultErrors, message.c_str());
    return false;
  }
  std::snprintf(dialog_.BrowsePath, sizeof dialog_.BrowsePath, "%s", first.c_str());
  *path = first;
  return true;
}

void DialogPathQueue::Expand(const char* path, const Directory& directory, const DirectoryListing& listed) {
  // ExpandCurrentPath reads its path from `BrowsePath`, so this comes first.
  std::snprintf(dialog_.BrowsePath, sizeof dialog_.BrowsePath, "%s", path);
  ExpandCurrentPath(dialog_, directory, listed, &unstorableTold_);
}
