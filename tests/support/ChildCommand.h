#pragma once

#include <string>
#include <utility>
#include <vector>

/// The argument and environment vectors for starting the real program in a test: the test's own
/// environment without anything that would change what the program does (display, locale, time
/// zone, failure injection), then TZ=UTC and LC_ALL=C, then the test's own settings.
class ChildCommand {
 public:
  ChildCommand(const std::string& executable, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment);

  /// NUL-terminated vectors for execve; valid while the command lives.
  char** Arguments() { return argv_.data(); }
  char** Environment() { return envp_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};
