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
  if (dialog.StorageMode != OneFile || dialog.window->GetCount(kIdPathList) != 0) return true;
  const std::string combined = CombinedFileName(dialog.process->ProfileName);
  if (!CombinedFileHoldsData(dialog.process->WorkDirectory + combined)) return true;
  const std::string text = std::string(dialog.PathFileName) + " has no paths to check - " + combined + " is kept";
  ShowMessageBox(dialog.window, text.c_str(), kErrorTitle);
  return false;
}
