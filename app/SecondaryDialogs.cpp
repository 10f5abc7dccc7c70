#include "app/MainDialogSetup.h"

#include "app/TOptionsDialog.h"
#include "app/TStartDialog.h"
#include "resources/InfoDialogTemplate.h"
#include "resources/OptionsDialogTemplate.h"
#include "resources/StartupDialogTemplate.h"

// The options, help and about dialogs: each runs modally with the main dialog as parent; the
// result code does not matter.

void OpenOptions(MainDialogState& dialog) {
  TOptionsDialog options(dialog.window, kOptionsDialogName, dialog.process->settings);
  options.Execute();
}

void OpenHelp(MainDialogState& dialog) {
  TDialog help(dialog.window, kInfoDialogName);
  help.Execute();
}

void OpenAbout(MainDialogState& dialog) {
  TStartDialog about(dialog.window, kStartupDialogName);
  about.Execute();
}
