#include "app/ProgramEntry.h"

#include <cstdio>
#include <cstring>

#include "app/CommandLine.h"
#include "app/ExitStatus.h"
#include "app/TTestApp.h"
#include "app/UnattendedMetrics.h"
#include "app/WorkAreas.h"
#include "app/WorkDirectoryLock.h"
#include "core/ProgramTexts.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "resources/ProgramTemplates.h"
#include "store/DriveLetters.h"

int OwlMain(int argc, char* argv[]) {
  InstallDialogTemplates(ProgramDialogTemplates());
  ProcessValues process;
  // An unattended start that cannot even begin is a failure for whoever scheduled it.
  const int notStarted = argc > 2 && std::strcmp(argv[2], "-a") == 0 ? kExitStoppedEarly : 0;

  // The profile becomes part of file names, so it is checked before anything else happens.
  // A working directory too deep for any path buffer stands in as one that no name fits.
  char workDirectory[4096];
  // The drive letters remembered in the working directory's settings decide its own drive-form
  // path, so they are put in place first, found through the letters handed out afresh.
  if (BuildCurrentDirectoryPath(workDirectory, sizeof workDirectory)) {
    InstallRememberedDriveLetters(workDirectory);
  }
  if (!BuildCurrentDirectoryPath(workDirectory, sizeof workDirectory)) {
    std::snprintf(workDirectory, sizeof workDirectory, "%*s", kPathCapacity, "");
  }
  char message[1024];
  // Nobody answers the message boxes of an unattended run: they go to standard error.
  if (notStarted != 0) SetMessageBoxesUnattended();
  if (!CheckProfileName(argc, argv, workDirectory, message, sizeof message)) {
    // A name that cannot be a file name has no metrics file either.
    ShowMessageBox(nullptr, message, kErrorTitle);
    return notStarted;
  }
  ReadCommandLine(argc, argv, process);
  // An unattended run holds the working directory from before it reads anything there.
  if (process.AutoRun && !TakeRunLockAtStart(workDirectory)) {
    WriteNotStartedMetrics(process.ProfileName, notStarted);
    return notStarted;
  }

  if (!AllocateWorkAreas(process)) {
    if (process.AutoRun) WriteNotStartedMetrics(process.ProfileName, notStarted);
    return notStarted;
  }
  {
    TTestApp application(process);
    application.Run();
  }
  FreeWorkAreas(process);
  ReleaseRunLock();
  return process.exitStatus;
}
