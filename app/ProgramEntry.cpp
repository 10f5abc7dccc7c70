#include "app/ProgramEntry.h"

#include <new>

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
  char workDirectory[4096];
  char message[1024];
  if (!BuildCurrentDirectoryPath(workDirectory, sizeof workDirectory)) workDirectory[0] = '\0';
  bool fits = workDirectory[0] != '\0' || argc < 2;
  if (!CheckProfileName(argc, argv, workDirectory, message, sizeof message) || !fits) {
    if (!fits) {
      CheckProfileName(argc, argv, "", message, sizeof message);
    }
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
