/*
 * Starts a dbus-daemon as a child process and learns its address from the first line it prints
 * into a pipe. The constructor blocks until that line or the end of the output arrives. The
 * destructor finds the services by scanning /proc for their environment, then ends the bus first
 * and the services after it.
 */
#include "tests/support/PrivateBus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {
// The processes whose environment names the runtime directory: the services the bus started.
std::vector<pid_t> ProcessesOf(const std::string& runtimeDirectory) {
  std::vector<pid_t> found;
  const std::string marker = "XDG_RUNTIME_DIR=" + runtimeDirectory;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    // Entries in environ end with NUL and are compared whole, so a marker for /tmp/a does not
    // match a process using /tmp/ab. An unreadable environ gives an empty text and no match.
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\0', start);
      if (end == std::string::npos) end = text.size();
      if (text.compare(start, end - start, marker) == 0) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
      start = end + 1;
    }
  }
  return found;
}
}  // namespace

PrivateBus::PrivateBus(const std::string& runtimeDirectory) : runtimeDirectory_(runtimeDirectory) {
  int out[2];
  if (access("/usr/bin/dbus-daemon", X_OK) != 0 || pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    if (!runtimeDirectory.empty()) {
      setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
      setenv("HOME", runtimeDirectory.c_str(), 1);
    }
    execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
          "--print-address=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without this close the read below would never see end of file when the child exits without
  // printing an address.
  close(out[1]);
  char buffer[512];
  std::string line;
  ssize_t got = 0;
  while (line.find('\n') == std::string::npos && (got = read(out[0], buffer, sizeof buffer)) > 0) {
    line.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  if (line.find('\n') != std::string::npos) address_ = line.substr(0, line.find('\n'));
}

PrivateBus::~PrivateBus() {
  if (pid_ <= 0) return;
  std::vector<pid_t> services;
  // The bus carries the same variable, so it is left out here and reaped by waitpid instead.
  if (!runtimeDirectory_.empty()) {
    for (pid_t pid : ProcessesOf(runtimeDirectory_)) {
      if (pid != pid_) services.push_back(pid);
    }
  }
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  for (pid_t pid : services) kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // The services are not children of this process, so signal 0 polls for their end. All share one
  // deadline: if the first uses up the three seconds, a second still alive gets SIGKILL at once.
  for (pid_t pid : services) {
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
  }
}
