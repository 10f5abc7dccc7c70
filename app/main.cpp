// The process entry: chooses the front end and hands the command line to the program unchanged.

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/CommandLineInformation.h"
#include "app/ProgramEntry.h"
#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/system/LoopWakeup.h"
#include "platform/system/StandardStreams.h"
#include "platform/ui/Renderer.h"
#include "resources/ControlIds.h"
#if KORVELIN_HAVE_QT
#include "platform/renderers/qt/DisplayConnection.h"
#include "platform/renderers/qt/QtFrontEnd.h"
#else
#include "platform/system/WindowProgram.h"
#endif

namespace {
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

// The final status and the statistics of an unattended run are its result for whoever started
// it; losing them is a failure of the run.
int WithOutputChecked(int status, const StandardStreamsAtStart& streams, int summaryError) {
  if (StandardOutputWritten(streams, summaryError)) return status;
  std::fprintf(stderr, "korvelin: could not write the final status and statistics to standard output: %s\n",
               std::strerror(errno));
  return status > 1 ? status : 1;
}
}  // namespace

int main(int argc, char* argv[]) {
  // Before any thread exists, so that every thread has the stop signals blocked and only the
  // message loop takes them.
  PrepareProcessSignals();
  const StandardStreamsAtStart streams = OpenMissingStandardStreams();
  // "--help" and "--version" are answered before anything else, never with a window; a command
  // line that cannot be meant as written is refused as early.
  if (InformationRequest request = ReadInformationRequest(argc, argv);
      request != InformationRequest::None && argc == 2) {
    return PrintInformation(request, stdout);
  }
  if (const std::string problem = CommandLineProblem(argc, argv); !problem.empty()) {
    return RefuseCommandLine(problem, stderr);
  }
#if KORVELIN_HAVE_QT
  // Qt ends the process when it cannot open its display (a stale DISPLAY, ssh without
  // forwarding, a refused authorisation), so the display is asked first; one that cannot be
  // reached counts as none.
  std::string unreachable;
  if (DisplayAvailable() && PrepareDisplay(&unreachable)) {
    std::unique_ptr<Renderer> window = StartQtFrontEnd(argc > 0 ? argv[0] : nullptr);
    SetRenderer(window.get());
    int result = OwlMain(argc, argv);
    SetRenderer(nullptr);
    return result;
  }
#else
  // The window is a program of its own (package korvelin-window), so that a server needs no Qt;
  // without it, a display makes no difference.
  if (DisplayAvailable()) StartWindowProgram(argv);
#endif
  HeadlessRenderer headless;
  SetRenderer(&headless);
  ProcessValues process;
  ReadCommandLine(argc, argv, process);
  // Here no window can be shown (no display, or no window program), so only -a can run.
  if (!process.AutoRun) {
#if KORVELIN_HAVE_QT
    if (!unreachable.empty()) std::fprintf(stderr, "korvelin: %s\n", unreachable.c_str());
#endif
    std::fprintf(stderr,
#if KORVELIN_HAVE_QT
                 "korvelin: the window needs a display; to check without one, run "
                 "\"korvelin PROFILE -a\" (unattended)\n"
#else
                 "korvelin: the window needs a display and the window program (package "
                 "korvelin-window); to check without it, run \"korvelin PROFILE -a\" "
                 "(unattended)\n"
#endif
                 );
    return 0;
  }
  headless.SetStatusLine(true);
  headless.SetSummaryControls({kIdStatistics1, kIdStatistics2, kIdStatistics3, kIdStatistics4,
                               kIdStatistics5});
  const int status = OwlMain(argc, argv);
  return WithOutputChecked(status, streams, headless.SummaryError());
}
