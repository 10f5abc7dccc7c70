/*
 * Starts an Xvfb server with one cookie file and writes a second file with a different cookie for
 * the same display. The constructor leaves pid_ at -1 when a step fails, which tells the
 * destructor that there is nothing to end. UnusedXDisplay picks the display number by looking for
 * X socket files.
 */
#include "tests/support/XvfbServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace {
bool Installed(const char* program) {
  for (const char* directory : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (access((std::string(directory) + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string RandomCookie() {
  std::random_device device;
  std::string cookie;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) cookie += digits[device() % 16];
  return cookie;
}

bool AddCookie(const std::string& file, const std::string& display) {
  // Each call draws a new random cookie, which is what makes the good and wrong files differ.
  std::string command = "xauth -q -f '" + file + "' add '" + display + "' . " + RandomCookie() +
                        " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

bool SocketExists(int number) {
  return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number));
}
}  // namespace

std::string UnusedXDisplay() {
  // From a random start, so that tests running at the same time rarely pick the same one.
  std::random_device device;
  int start = 170 + static_cast<int>(device() % 700);
  // The start lies between 170 and 869; from 300, the numbers 300 to 499 are tried.
  for (int number = start; number < start + 200; ++number) {
    if (!SocketExists(number)) return ":" + std::to_string(number);
  }
  return ":" + std::to_string(start + 200);
}

XvfbServer::XvfbServer(const std::string& directory) {
  if (!Installed("Xvfb") || !Installed("xauth")) return;
  display_ = UnusedXDisplay();
  int number = std::stoi(display_.substr(1));
  good_ = directory + "/good.xauth";
  wrong_ = directory + "/wrong.xauth";
  if (!AddCookie(good_, display_) || !AddCookie(wrong_, display_)) return;
  pid_t child = fork();
  if (child == 0) {
    execlp("Xvfb", "Xvfb", display_.c_str(), "-auth", good_.c_str(), "-nolisten", "tcp", "-noreset",
           "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return;
  pid_ = child;
  // Waits at most 100 times 50 ms, about five seconds. waitpid notices a server that ended early
  // and reaps it; pid_ is then reset so that the destructor does not signal a stale id.
  for (int waited = 0; waited < 100 && !SocketExists(number); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
  }
  if (!SocketExists(number)) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

XvfbServer::~XvfbServer() {
  // Passing -1 to kill would signal every process the caller may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
