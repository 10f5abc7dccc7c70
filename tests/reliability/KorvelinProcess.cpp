/*
 * Runs the executable as a child process and gives back how it ended, how long it took and what it
 * printed. RunProgram builds environment and arguments, forks, and polls the child until it ends
 * by itself, is killed at a chosen moment or passes its time limit; then it reads both output
 * streams from a temporary directory and removes that. OutputLines and Describe work on the
 * result. Waiting uses absolute times on the monotonic clock, so changes to the wall clock do not
 * disturb it.
 */
#include "tests/reliability/KorvelinProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files/DriveTable.h"

extern char** environ;

namespace {

// Each name ends in '=' so that the prefix test matches the whole variable name: LANG=C is left
// out, LANGUAGE=de stays.
bool IsLeftOut(const std::string& entry) {
  for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "LC_ALL=", "LC_NUMERIC=", "LANG=",
                           "TZ=", "LOCPATH=", "KORVELIN_FAIL_IO="}) {
    if (entry.rfind(name, 0) == 0) return true;
  }
  return false;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

int64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void SleepUntil(int64_t microseconds) {
  timespec until{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
  // clock_nanosleep returns the error itself rather than setting errno. As the target is absolute,
  // a sleep broken by a signal goes on to the same moment.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace

std::vector<std::string> ProgramOutcome::OutputLines() const {
  std::vector<std::string> lines;
  std::string line;
  for (char c : standardOutput) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // Output without a final newline still yields its last line, while a final newline adds no empty
  // one.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string ProgramOutcome::Describe() const {
  // The order matters: a hung program was ended by SIGKILL too, so hung is asked before the
  // signal.
  std::string text = !started ? "not started" : hung ? "hung" : killed ? "killed by the test" : exited ? "exit " + std::to_string(exitCode) : "signal " + std::to_string(signal);
  return text + " after " + std::to_string(seconds) + " s; stdout: [" + standardOutput + "] stderr: [" + standardError + "]";
}

ProgramOutcome RunProgram(const ProgramRun& run) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsLeftOut(*entry)) environment.emplace_back(*entry);
  }
  std::vector<std::pair<std::string, std::string>> settings = {{"TZ", "UTC"}, {"LC_ALL", "C"}};
  settings.insert(settings.end(), run.environment.begin(), run.environment.end());
  for (const auto& [name, value] : settings) {
    // Removing earlier entries leaves one per name, so a value from run.environment replaces both
    // the inherited one and the defaults above.
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    environment.push_back(name + "=" + value);
  }
  std::vector<std::string> arguments{KORVELIN_EXECUTABLE};
  arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  // argv and envp point into these strings, so neither vector may change from here until execve.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ProgramOutcome outcome;
  char outputPattern[] = "/tmp/korvelin-reliability-output-XXXXXX";
  if (mkdtemp(outputPattern) == nullptr) return outcome;
  const std::filesystem::path output = outputPattern;
  const std::string outPath = (output / "stdout").string();
  const std::string errPath = (output / "stderr").string();
  const std::string directory = run.workingDirectory.string();

  const int64_t start = NowMicroseconds();
  pid_t child = fork();
  if (child == 0) {
    // Opened before the user changes, because mkdtemp gives access to the directory to its owner
    // only.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0) _exit(127);
    // Groups go first: after setuid to an ordinary user the process may no longer change them. An
    // id of -1 skips its step.
    if (run.group != static_cast<gid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(run.group) != 0)) _exit(126);
    if (run.user != static_cast<uid_t>(-1) && setuid(run.user) != 0) _exit(126);
    if (chdir(directory.c_str()) != 0) _exit(125);
    if (run.umask >= 0) umask(static_cast<mode_t>(run.umask));
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. The codes 124 to 127 tell which step failed in the child;
    // the parent sees them as an ordinary exit with started set.
    _exit(124);
  }
  if (child < 0) {
    std::filesystem::remove_all(output);
    return outcome;
  }
  outcome.started = true;

  const int64_t killAt = run.killAfterMicroseconds >= 0 ? start + run.killAfterMicroseconds : -1;
  const int64_t deadline = start + static_cast<int64_t>(run.timeLimitMilliseconds) * 1000;
  bool killSent = false;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    const int64_t now = NowMicroseconds();
    if (killAt >= 0 && !killSent && now >= killAt) {
      // The child has not been reaped yet, so its pid cannot have passed to another process.
      kill(child, SIGKILL);
      killSent = true;
      waitpid(child, &status, 0);
      // Only a kill that found the program still running ended it.
      outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      break;
    }
    if (now >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      outcome.hung = true;
      break;
    }
    int64_t next = now + 1000;
    // Shortens the last sleep so that the kill is on time: with a kill due at 2500 microseconds, a
    // poll at 2000 sleeps until 2500, not 3000.
    if (killAt >= 0 && !killSent && killAt < next) next = killAt;
    SleepUntil(next);
  }
  outcome.seconds = static_cast<double>(NowMicroseconds() - start) / 1e6;
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  outcome.standardOutput = ReadAll(outPath);
  outcome.standardError = ReadAll(errPath);
  std::filesystem::remove_all(output);
  return outcome;
}

std::string DriveFormOf(const std::filesystem::path& directory) {
  std::string path;
  if (!DrivePathOfRealDirectory(DriveTable::FromSystem(), directory.string(), &path)) return "";
  return path;
}

bool NobodyIds(uid_t* user, gid_t* group) {
  // getpwnam answers from static storage, so the ids are copied out at once.
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr) return false;
  *user = entry->pw_uid;
  *group = entry->pw_gid;
  return true;
}
