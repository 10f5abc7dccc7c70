#include "app/MainDialogSetup.h"

// The options, help and about dialogs.

void OpenOptions(MainDialogState&) {}
void OpenHelp(MainDialogState&) {}
void OpenAbout(MainDialogState&) {}
