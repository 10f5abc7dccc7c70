/*
 * Starts a program as a child process, watches it until it ends or is killed, and gathers its exit
 * status, running time and output. RunProgram sends the child's output to two files in a temporary
 * directory, polls with waitpid against the monotonic clock, and reads the files back before
 * removing them. The other functions give tests values from the machine's drive table and the ids
 * of the user nobody.
 */
#include "tests/support/ProgramProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/files/DriveTable.h"
#include "tests/support/ChildCommand.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SplitLines.h"

namespace {

int64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The wake-up time is absolute, so a sleep interrupted by a signal restarts without growing
// longer.
void SleepUntil(int64_t microseconds) {
  timespec until{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace

std::vector<std::string> ProgramOutcome::OutputLines() const {
  return SplitLines(standardOutput, LineEnds::Removed);
}

std::string ProgramOutcome::Describe() const {
  // hung and killed are tested before exited and signal, because a SIGKILL sent by the test also
  // sets signal.
  std::string text = !started ? "not started" : hung ? "hung" : killed ? "killed by the test" : exited ? "exit " + std::to_string(exitCode) : "signal " + std::to_string(signal);
  return text + " after " + std::to_string(seconds) + " s; stdout: [" + standardOutput + "] stderr: [" + standardError + "]";
}

ProgramOutcome RunProgram(const ProgramRun& run) {
  ChildCommand command(run.executable.empty() ? KORVELIN_EXECUTABLE : run.executable, run.arguments, run.environment);

  ProgramOutcome outcome;
  char outputPattern[] = "/tmp/korvelin-output-XXXXXX";
  if (mkdtemp(outputPattern) == nullptr) return outcome;
  const std::filesystem::path output = outputPattern;
  const std::string outPath = (output / "stdout").string();
  const std::string errPath = (output / "stderr").string();
  const std::string directory = run.workingDirectory.string();

  const int64_t start = NowMicroseconds();
  pid_t child = fork();
  if (child == 0) {
    // The files are opened before the ids change, since mkdtemp makes a directory that only its
    // owner may enter. A failed step ends the child with a code from 123 to 127, which the parent
    // reports as an ordinary exit.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0) _exit(127);
    // Groups change before the user: after setuid to an ordinary user the process may no longer
    // change them.
    if (run.group != static_cast<gid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(run.group) != 0)) _exit(126);
    if (run.user != static_cast<uid_t>(-1) && setuid(run.user) != 0) _exit(126);
    if (chdir(directory.c_str()) != 0) _exit(125);
    if (run.umask >= 0) umask(static_cast<mode_t>(run.umask));
    if (run.fileSizeLimit != 0) {
      // An ignored signal stays ignored across execve, so a write beyond the limit fails with
      // EFBIG instead of ending the program.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{run.fileSizeLimit, run.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    }
    execve(command.Arguments()[0], command.Arguments(), command.Environment());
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
      kill(child, SIGKILL);
      killSent = true;
      // The child may have ended just before the signal; it stays a zombie until this wait, which
      // then gives its own exit status.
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
    // Polls about each millisecond but wakes early for the kill: with killAfterMicroseconds 2500,
    // polls near 0, 1000 and 2000 are followed by one at 2500.
    int64_t next = now + 1000;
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
  outcome.standardOutput = ReadBytes(outPath);
  outcome.standardError = ReadBytes(errPath);
  std::filesystem::remove_all(output);
  return outcome;
}

std::string DriveFormOf(const std::filesystem::path& directory) {
  std::string path;
  if (!DrivePathOfRealDirectory(DriveTable::FromSystem(), directory.string(), &path)) return "";
  return path;
}

std::string DriveLettersSettingsText() {
  std::string text;
  for (const DriveLetter& letter : DriveTable::FromSystem().Assignment()) {
    // A letter d at /data adds d=/data and CR LF; the heading goes in front only when there is at
    // least one such line.
    text += std::string(1, letter.letter) + "=" + letter.mountPoint + "\r\n";
  }
  return text.empty() ? text : "[Drives]\r\n" + text;
}

bool NobodyIds(uid_t* user, gid_t* group) {
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr) return false;
  *user = entry->pw_uid;
  *group = entry->pw_gid;
  return true;
}
