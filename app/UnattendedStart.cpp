#include "app/UnattendedStart.h"

#include <string>

#include "core/ProgramFiles.h"
#include "core/ProgramTexts.h"
#include "platform/files/FileOperations.h"
#include "platform/files/TextFile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/ControlIds.h"

namespace {
// Whether the combined file holds a section, or may hold one: a file that is there but cannot
// be read counts as holding data.
bool CombinedFileHoldsData(const std::string& path) {
  TextFile file;
  if (!file.Open(path.c_str(), TextMode::Read)) return PathExists(path.c_str());
  char line[16];
  const bool first = file.ReadLine(line, sizeof line);
  bool more = first;
  // The first line is the format line; read on to its end, then look for a second line.
  while (more && std::string(line).back() != '\n') more = file.ReadLine(line, sizeof line);
  const bool second = more && file.ReadLine(line, sizeof line);
  return file.HadError() || second;
}
}  // namespace

bool UnattendedRunMayStart(MainDialogState& dialog) {
  // The path list's own message has been shown at the start.
  if (dialog.pathListUnusable) return false;
  // A profile without a path list is most often a misspelt one: nothing is made for it.
  if (dialog.pathListMissing) {
    const std::string text = "Can't find " + std::string(dialog.PathFileName) +
                             " - no profile of that name here, nothing is checked";
    ShowMessageBox(dialog.window, text.c_str(), kErrorTitle);
    return false;
  }
  if (dialog.window->GetCount(kIdPathList) != 0) return true;
  const std::string combined = CombinedFileName(dialog.process->ProfileName);
  const bool keeps = dialog.StorageMode == OneFile && CombinedFileHoldsData(dialog.process->WorkDirectory + combined);
  const std::string text = std::string(dialog.PathFileName) + " has no paths to check - " +
                           (keeps ? combined + " is kept" : std::string("nothing is checked"));
  ShowMessageBox(dialog.window, text.c_str(), kErrorTitle);
  return false;
}
