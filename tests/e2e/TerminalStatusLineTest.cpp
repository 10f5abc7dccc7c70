#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ChildCommand.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/SplitLines.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// What a terminal of a given width shows after the bytes a program wrote to it: enough of a
// terminal to see rows left behind and lines that wrap. It knows carriage return, line feed and
// the erase-to-end-of-line sequence; any other control or escape is a fault of the program.
class TerminalScreen {
 public:
  explicit TerminalScreen(int columns) : columns_(columns), rows_(1) {}

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\r') {
        drawn_.push_back(rows_.back());
        column_ = 0;
      } else if (c == '\n') {
        rows_.emplace_back();
        column_ = 0;
      } else if (c == 0x1b) {
        if (bytes.compare(i, 3, "\x1b[K") != 0) {
          faults_.push_back("unexpected escape sequence");
          continue;
        }
        rows_.back().erase(std::min(rows_.back().size(), CharacterOffset(rows_.back(), column_)));
        i += 2;
      } else if (c < 0x20 || c == 0x7f) {
        faults_.push_back("control character " + std::to_string(c));
      } else if ((c & 0xC0) == 0x80) {
        rows_.back() += static_cast<char>(c);  // continues the character before it
      } else {
        if (column_ == columns_) {
          faults_.push_back("the line wrapped: " + rows_.back());
          rows_.emplace_back();
          column_ = 0;
        }
        std::string& row = rows_.back();
        row.erase(std::min(row.size(), CharacterOffset(row, column_)));
        row += static_cast<char>(c);
        ++column_;
      }
    }
  }

  /// Rows with something left on them.
  std::vector<std::string> VisibleRows() const {
    std::vector<std::string> visible;
    for (const std::string& row : rows_) {
      if (!row.empty()) visible.push_back(row);
    }
    return visible;
  }
  /// Each state of the current row just before a carriage return: every line drawn.
  const std::vector<std::string>& DrawnLines() const { return drawn_; }
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  // The byte offset of a column in a row (every character one column).
  static size_t CharacterOffset(const std::string& row, int column) {
    size_t offset = 0;
    for (int seen = 0; offset < row.size(); ++offset) {
      if ((static_cast<unsigned char>(row[offset]) & 0xC0) != 0x80 && seen++ == column) break;
    }
    return offset;
  }

  int columns_;
  int column_ = 0;
  std::vector<std::string> rows_;
  std::vector<std::string> drawn_;
  std::vector<std::string> faults_;
};

struct TerminalRun {
  int exitCode = -1;
  std::string terminal;        ///< what went to standard error, a terminal
  std::string standardOutput;  ///< a file
};

// Runs `korvelin PROFILE -a` with standard error on a pseudo-terminal of the given width and
// standard output in a file.
TerminalRun RunOnTerminal(const std::filesystem::path& work, const std::string& profile, int columns) {
  TerminalRun run;
  ChildCommand command(KORVELIN_EXECUTABLE, {profile, "-a"}, {});
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  const std::string outputPath = (work / "stdout.txt").string();
  pid_t child = fork();
  if (child == 0) {
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(slave, 2) < 0 ||
        chdir(work.c_str()) != 0) {
      _exit(127);
    }
    close(master);
    execve(command.Arguments()[0], command.Arguments(), command.Environment());
    _exit(126);
  }
  close(slave);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) continue;
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) break;  // EIO: the program and its children closed the terminal
    run.terminal.append(buffer, static_cast<size_t>(count));
  }
  close(master);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::error_code ignored;
  std::FILE* file = std::fopen(outputPath.c_str(), "rb");
  if (file != nullptr) {
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) run.standardOutput += static_cast<char>(c);
    std::fclose(file);
  }
  std::filesystem::remove(outputPath, ignored);
  return run;
}

class TerminalStatusLineTest : public ::testing::TestWithParam<int> {};

// On a terminal the status line shows the path and the progress, rewritten in place within the
// terminal's width; at the end it is gone, and the final status is on standard output alone.
TEST_P(TerminalStatusLineTest, RewritesOneLineWithinTheWidthAndLeavesNothing) {
  const int columns = GetParam();
  TemporaryDirectory root;
  const std::string deep = "tree/a-directory-with-a-rather-long-name/and-another-one-below-it/photos";
  for (int k = 0; k < 3; ++k) {
    SetFileTime(root.WriteFile(deep + "/picture-" + std::to_string(k) + ".jpg", std::string(5000, 'x')), 1614870368);
    SetFileTime(root.WriteFile("tree/dir" + std::to_string(k) + "/file.txt", "some text"), 1614870368);
  }
  std::filesystem::create_directories(root.Path() / "work");
  root.WriteFile("work/KORVELIN.PTH", "Recursive One\r\n1\r\n" + DriveFormOf(root.Path() / "tree") + "\r\n");

  TerminalRun run = RunOnTerminal(root.Path() / "work", "KORVELIN", columns);
  ASSERT_EQ(run.exitCode, 0) << run.terminal;

  TerminalScreen screen(columns);
  screen.Feed(run.terminal);
  EXPECT_TRUE(screen.Faults().empty()) << screen.Faults().front();
  EXPECT_TRUE(screen.VisibleRows().empty()) << screen.VisibleRows().front();
  EXPECT_EQ(run.terminal.find('\n'), std::string::npos) << "a row was left behind";

  // Each drawn line fits, and the progress was shown with files and bytes counted so far. On a
  // wide terminal a status keeps its words and drive and its path loses the middle; on a narrow
  // one (and more so once the rate is known) the whole caption may be shortened.
  bool progressShown = false;
  bool pathShortened = false;
  bool wordsKept = false;
  const std::regex progress(R"(\[[1-9][0-9]* files?, [0-9.]+ [kMG]?B(, [0-9.]+ [kMG]?B/s)?\]$)");
  const std::regex drive(R"(^Processing New path [a-z]:\\)");
  for (const std::string& line : screen.DrawnLines()) {
    EXPECT_LT(line.size(), static_cast<size_t>(columns)) << line;
    progressShown = progressShown || std::regex_search(line, progress);
    if (line.find("Process") == 0 && line.find("...") != std::string::npos) {
      pathShortened = true;
      wordsKept = wordsKept || std::regex_search(line, drive);
    }
  }
  EXPECT_TRUE(progressShown) << run.terminal;
  EXPECT_TRUE(pathShortened) << run.terminal;
  if (columns >= 100) {
    EXPECT_TRUE(wordsKept) << run.terminal;
  }

  // "Done" once, on standard output, followed by the statistics.
  const std::vector<std::string> lines = SplitLines(run.standardOutput, LineEnds::Removed);
  ASSERT_EQ(lines.size(), 6u) << run.standardOutput;
  EXPECT_EQ(lines[0], "Done");
}

INSTANTIATE_TEST_SUITE_P(Widths, TerminalStatusLineTest, ::testing::Values(60, 100));

// The findings said at the end take rows of their own: the status line drawn before them is
// erased, never continued by them, and nothing else is left on the terminal.
TEST(TerminalFindingsTest, BadEntriesTakeRowsOfTheirOwn) {
  TemporaryDirectory root;
  SetFileTime(root.WriteFile("tree/Bad.txt", "content"), 1614870368);
  std::filesystem::create_directories(root.Path() / "work");
  root.WriteFile("work/KORVELIN.PTH", "Recursive One\r\n1\r\n" + DriveFormOf(root.Path() / "tree") + "\r\n");
  ASSERT_EQ(RunOnTerminal(root.Path() / "work", "KORVELIN", 100).exitCode, 0);
  SetFileTime(root.WriteFile("tree/Bad.txt", "CONTENT"), 1614870368);

  TerminalRun run = RunOnTerminal(root.Path() / "work", "KORVELIN", 100);
  ASSERT_EQ(run.exitCode, 0) << run.terminal;
  TerminalScreen screen(100);
  screen.Feed(run.terminal);
  EXPECT_TRUE(screen.Faults().empty()) << screen.Faults().front();
  EXPECT_EQ(screen.VisibleRows(), std::vector<std::string>{"Bad: " + (root.Path() / "tree/Bad.txt").string()})
      << run.terminal;
}

}  // namespace
