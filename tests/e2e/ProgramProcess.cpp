/*
 * Starts the built executable in a child process, waits for it and returns its exit code and
 * captured output, and offers helpers that prepare files and state the expected records.
 * RunKorvelin sends both output streams to files in a fresh temporary directory, reads them once
 * the child has ended and then deletes the directory. RecordLineOf fills its checksum fields from
 * Crc32Of and ByteSumOf.
 */
#include "tests/e2e/ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files/DriveTable.h"
#include "tests/support/ChildCommand.h"

ProgramResult RunKorvelin(const ProgramStart& start) { return RunKorvelin(start, KORVELIN_EXECUTABLE); }

ProgramResult RunKorvelin(const ProgramStart& start, const std::string& executable) {
  // Made before the fork, so the child need not build the argument and environment lists itself.
  ChildCommand command(executable, start.arguments, start.environment);

  // Files, unlike pipes, do not block a child with much output while the parent sits in waitpid.
  char outputPattern[] = "/tmp/korvelin-output-XXXXXX";
  const std::filesystem::path output = mkdtemp(outputPattern);
  const std::string outPath = (output / "stdout").string();
  const std::string errPath = (output / "stderr").string();
  const std::string directory = start.workingDirectory.string();

  ProgramResult result;
  pid_t child = fork();
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0 ||
        chdir(directory.c_str()) != 0) {
      // _exit skips the exit handlers and buffered output copied from the test process; 127, 126
      // and 125 tell which step failed.
      _exit(127);
    }
    if (start.fileSizeLimit != 0) {
      // An ignored signal and a limit both survive execve, so a write past the limit fails with
      // EFBIG instead of killing the program. The limit covers the captured output files too.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{start.fileSizeLimit, start.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execve(command.Arguments()[0], command.Arguments(), command.Environment());
    _exit(125);
  }
  int status = 0;
  // The code stays -1 when the fork fails or a signal ends the child.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  result.standardOutput = ReadWholeFile(outPath);
  result.standardError = ReadWholeFile(errPath);
  std::filesystem::remove_all(output);
  return result;
}

std::string DriveFormOf(const std::filesystem::path& directory) {
  std::string path;
  if (!DrivePathOfRealDirectory(DriveTable::FromSystem(), directory.string(), &path)) return "";
  return path;
}

uint32_t Crc32Of(const std::string& content) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : content) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint32_t ByteSumOf(const std::string& content) {
  uint32_t sum = 0;
  for (unsigned char byte : content) sum += byte;
  return sum;
}

std::string RecordLineOf(const std::string& name, const std::string& content, int64_t unixTime,
                         bool withCrc) {
  const time_t seconds = static_cast<time_t>(unixTime);
  tm when{};
  gmtime_r(&seconds, &when);
  const int year = when.tm_year + 1900;
  const int hour = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
  char line[512];
  char crc[16] = "";
  if (withCrc) std::snprintf(crc, sizeof crc, "%x", Crc32Of(content));
  // A time of 00:05:09 becomes 12:05:08 AM. Without a CRC its field is empty, but the tabs on both
  // sides stay.
  std::snprintf(line, sizeof line, "%zu\t%d/%d/%02d\t%d:%02d:%02d %cM\t%u\t%s\t%s\r\n",
                content.size(), when.tm_mon + 1, when.tm_mday,
                year < 2000 ? year - 1900 : year - 2000, hour, when.tm_min, when.tm_sec & ~1,
                when.tm_hour >= 12 ? 'P' : 'A', ByteSumOf(content), crc, name.c_str());
  return line;
}

void SetFileTime(const std::filesystem::path& file, int64_t unixTime) {
  const timespec times[2] = {{static_cast<time_t>(unixTime), 0}, {static_cast<time_t>(unixTime), 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last line feed still counts as a line, while a final line feed adds no empty
  // one.
  if (!line.empty()) lines.push_back(line);
  return lines;
}
