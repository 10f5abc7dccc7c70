/*
 * Ends the run thread's default wait through the shared turn_, and builds result lines.
 */
#include "engine/Reporter.h"

#include <string>

void Reporter::WaitForTurn(int timeoutMs) {
  turn_.Wait(timeoutMs);
  Pump();
}

void RunProgress::WakeRunThread() { turn_.Set(); }

void ReportJoined(Reporter& reporter, ResultCategory category, const char* prefix, const char* path,
                  const char* name, const char* realPath) {
  std::string text = prefix;
  // Nothing is put between path and name, so path must bring its final separator.
  text += path;
  text += name;
  reporter.Report(category, text.c_str(), realPath);
}
