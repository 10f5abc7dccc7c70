/*
 * Builds the vectors for execve in two stages: first the strings for arguments and environment,
 * then the pointers to them.
 */
#include "tests/support/ChildCommand.h"

#include <unistd.h>

#include <algorithm>

namespace {
bool IsLeftOut(const std::string& entry) {
  for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "LC_ALL=", "LC_NUMERIC=", "LANG=",
                           "TZ=", "LOCPATH=", "KORVELIN_FAIL_IO="}) {
    // The names end in the equals sign, so LANG= does not also catch LANGUAGE=.
    if (entry.rfind(name, 0) == 0) return true;
  }
  return false;
}
}  // namespace

ChildCommand::ChildCommand(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsLeftOut(*entry)) environment_.emplace_back(*entry);
  }
  std::vector<std::pair<std::string, std::string>> settings = {{"TZ", "UTC"}, {"LC_ALL", "C"}};
  settings.insert(settings.end(), environment.begin(), environment.end());
  for (const auto& [name, value] : settings) {
    // A later setting replaces an earlier one, so a test's own TZ wins over UTC.
    std::erase_if(environment_, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    environment_.push_back(name + "=" + value);
  }
  arguments_.push_back(executable);
  arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
  // Pointers are taken once the strings are complete, since a growing vector would move them.
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
  for (std::string& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}
