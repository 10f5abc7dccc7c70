#include "app/ProgramEntry.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/TTestApp.h"
#include "app/WorkAreas.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "resources/ProgramTemplates.h"

int OwlMain(int argc, char* argv[]) {
  InstallDialogTemplates(ProgramDialogTemplates());
  ProcessValues process;

  // The profile becomes part of file names, so it is checked before anything else happens.
  // A working directory too deep for any path buffer stands in as one that no name fits.
  char workDirectory[4096];
  if (!BuildCurrentDirectoryPath(workDirectory, sizeof workDirectory)) {
    std::snprintf(workDirectory, sizeof workDirectory, "%*s", kPathCapacity, "");
  }
  char message[1024];
  if (!CheckProfileName(argc, argv, workDirectory, message, sizeof message)) {
    ShowMessageBox(nullptr, message, "Korvelin Error");
    return 0;
  }
  ReadCommandLine(argc, argv, process);

  if (!AllocateWorkAreas(process)) return 0;
  int result = 0;
  {
    TTestApp application(process);
    result = application.Run();
  }
  FreeWorkAreas(process);
  return result;
}
