/*
 * Writes the result lists of the main dialog to text files, one per category and one line per
 * entry, when the textout setting is on. Each failure sets the outputFailed flag and shows a
 * message box, then ends that file only; the remaining categories are still tried.
 */
#include "report/ReportFiles.h"

#include <string>

#include "core/ProgramTexts.h"
#include "platform/files/TextFile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowConstants.h"
#include "report/ResultLists.h"

namespace {


void Report(MainDialogState& dialog, const std::string& text) {
  dialog.runOutcome.outputFailed = true;
  ShowMessageBox(dialog.window, text.c_str(), kReportOutputTitle);
}

}  // namespace

void WriteReportFiles(MainDialogState& dialog) {
  if (!dialog.process->settings.textout) return;
  for (int category = 0; category < kResultCategoryCount; ++category) {
    WriteReportFile(dialog, category, kReportExtensions[category]);
  }
}

void WriteReportFile(MainDialogState& dialog, int category, const char* extension) {
  // Guards the ResultListIds lookup below, which uses category as its index.
  if (category < 0 || category >= kResultCategoryCount) return;
  const ProcessValues& process = *dialog.process;
  const std::string name = std::string(process.ProfileName) + "." + extension;
  // No separator is inserted, so WorkDirectory has to end with one.
  const std::string path = std::string(process.WorkDirectory) + name;
  TextFile file;
  if (!file.Open(path.c_str(), TextMode::Write)) {
    Report(dialog, "Can't write to " + name);
    return;
  }
  const TDialog& window = *dialog.window;
  const int list = ResultListIds[category];
  const int count = window.GetCount(list);
  if (count == LB_ERR) {
    Report(dialog, std::string("Error getting count from ") + extension + " list box.");
    file.Close();
    return;
  }
  for (int i = 0; i < count; ++i) {
    // The first call, without a buffer, asks for the length; the second fills a string of that
    // size. The size passed then is one larger to leave room for the terminator, which falls on
    // the string's own.
    const int length = window.GetText(list, i, nullptr, 0);
    if (length == LB_ERR) {
      Report(dialog, std::string("Error getting text from ") + extension + " list box.");
      file.Close();
      return;
    }
    std::string text(static_cast<size_t>(length), '\0');
    window.GetText(list, i, text.data(), text.size() + 1);
    if (!file.Write(text.c_str()) || !file.Write("\n")) {
      Report(dialog, "Error writing to " + name);
      file.Close();
      return;
    }
  }
  // The file is buffered: the last lines reach the disk only here, and a file system may tell
  // a failed write only when the file is closed; either is a failed write like any other.
  bool written = file.Flush();
  // Close stands before the && so that it runs even after a failed flush.
  written = file.Close() && written;
  if (!written) Report(dialog, "Error writing to " + name);
}
