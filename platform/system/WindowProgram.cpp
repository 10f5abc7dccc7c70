/*
 * Finds the running executable's directory, tries two places for the window program relative to
 * it, and replaces the process with the first that starts. If the directory cannot be determined,
 * nothing is tried.
 */
#include "platform/system/WindowProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#ifndef KORVELIN_WINDOW_PROGRAM
#error "KORVELIN_WINDOW_PROGRAM (the installed window program relative to the program) must be defined"
#endif

namespace {
constexpr char kWindowProgramName[] = "korvelin-window";

std::string OwnDirectory() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  // readlink adds no terminator, so the length it returned bounds the text.
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  // The slash is kept because the candidate names are appended directly.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}
}  // namespace

void StartWindowProgram(char* argv[]) {
  std::string directory = OwnDirectory();
  if (directory.empty()) return;
  for (const std::string& candidate :
       {directory + kWindowProgramName, directory + KORVELIN_WINDOW_PROGRAM}) {
    if (!IsExecutableFile(candidate)) continue;
    char fallback[] = "korvelin";
    char* noArguments[] = {fallback, nullptr};
    // A successful execv does not return, so reaching the next round means this candidate failed
    // to start.
    execv(candidate.c_str(), argv != nullptr && argv[0] != nullptr ? argv : noArguments);
  }
}
