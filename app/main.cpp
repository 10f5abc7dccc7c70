// The process entry: chooses the front end and hands the command line to the program unchanged.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/CommandLine.h"
#include "app/ProgramEntry.h"
#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/ui/Renderer.h"
#include "resources/ControlIds.h"
#if KORVELIN_HAVE_QT
#include "platform/renderers/qt/QtFrontEnd.h"
#endif

namespace {
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}
}  // namespace

int main(int argc, char* argv[]) {
#if KORVELIN_HAVE_QT
  if (DisplayAvailable()) {
    std::unique_ptr<Renderer> window = StartQtFrontEnd(argc > 0 ? argv[0] : nullptr);
    SetRenderer(window.get());
    int result = OwlMain(argc, argv);
    SetRenderer(nullptr);
    return result;
  }
#endif
  HeadlessRenderer headless;
  SetRenderer(&headless);
  ProcessValues process;
  ReadCommandLine(argc, argv, process);
  if (!DisplayAvailable() && !process.AutoRun) {
    std::fprintf(stderr,
                 "korvelin: the window needs a display; to check without one, run "
                 "\"korvelin PROFILE -a\" (unattended)\n");
    return 0;
  }
  headless.SetStatusLine(true);
  headless.SetSummaryControls({kIdStatistics1, kIdStatistics2, kIdStatistics3, kIdStatistics4,
                               kIdStatistics5});
  return OwlMain(argc, argv);
}
