#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ChildCommand.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/SplitLines.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int64_t kTime0 = 1614870368;  // 2021-03-04 15:06:08 UTC

// One sample of a metrics file: its labels and its value.
struct Sample {
  std::map<std::string, std::string> labels;
  double value = 0;
};

// A strict reader of the Prometheus text exposition format (version 0.0.4) as the textfile
// collector takes it: every line a HELP or TYPE comment or a sample; each metric name
// [a-zA-Z_:][a-zA-Z0-9_:]* with one HELP and one TYPE line before its samples; label values
// quoted with only \\, \" and \n escaped; a value that is a number; a line feed after the last
// line. Fills error with the first fault.
bool ParseMetrics(const std::string& text, std::map<std::string, std::vector<Sample>>* metrics,
                  std::string* error) {
  static const std::regex help(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) [^\n]*)");
  static const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
  static const std::regex sample(R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(.*)\})? ([^ ]+))");
  static const std::regex label(R"(([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\\n]|\\[\\"n])*)\"(,|$))");
  if (text.empty() || text.back() != '\n') {
    *error = "no line feed at the end";
    return false;
  }
  std::set<std::string> helped, typed;
  for (const std::string& line : SplitLines(text, LineEnds::Removed)) {
    std::smatch match;
    if (std::regex_match(line, match, help)) {
      if (!helped.insert(match[1]).second || metrics->count(match[1])) {
        *error = "HELP again or after samples: " + line;
        return false;
      }
    } else if (std::regex_match(line, match, type)) {
      if (!typed.insert(match[1]).second || metrics->count(match[1])) {
        *error = "TYPE again or after samples: " + line;
        return false;
      }
    } else if (std::regex_match(line, match, sample)) {
      const std::string name = match[1];
      if (!helped.count(name) || !typed.count(name)) {
        *error = "sample without HELP and TYPE: " + line;
        return false;
      }
      Sample parsed;
      std::string labels = match[3];
      while (!labels.empty()) {
        std::smatch pair;
        if (!std::regex_search(labels, pair, label, std::regex_constants::match_continuous) ||
            !parsed.labels.emplace(pair[1], pair[2]).second) {
          *error = "bad labels: " + line;
          return false;
        }
        labels = pair.suffix();
      }
      char* end = nullptr;
      const std::string value = match[4];
      parsed.value = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0') {
        *error = "bad value: " + line;
        return false;
      }
      (*metrics)[name].push_back(parsed);
    } else {
      *error = "not a line of the format: " + line;
      return false;
    }
  }
  return true;
}

class MetricsFileTest : public ::testing::Test {
 protected:
  MetricsFileTest() {
    std::filesystem::create_directories(root.Path() / "work");
    std::filesystem::create_directories(root.Path() / "metrics");
    for (const char* name : {"keep.txt", "gone.txt", "touch.txt", "bad.txt"}) Write(std::string("tree/") + name, name);
    root.WriteFile("work/Nightly.PTH", "Recursive One\r\n1\r\n" + DriveFormOf(root.Path() / "tree") + "\r\n");
  }

  void Write(const std::string& relative, const std::string& content) {
    SetFileTime(root.WriteFile(relative, content), kTime0);
  }

  ProgramOutcome Run() {
    return RunProgram({.arguments = {"Nightly", "-a"},
                       .workingDirectory = root.Path() / "work",
                       .environment = {{"KORVELIN_METRICS_DIR", (root.Path() / "metrics").string()}}});
  }

  // The findings of the second run: one of each kind (7 + 8 + 9 + 3 bytes to read).
  void ChangeTree() {
    std::filesystem::remove(root.Path() / "tree/gone.txt");
    Write("tree/new.txt", "new");
    SetFileTime(root.Path() / "tree/touch.txt", kTime0 + 60);
    Write("tree/bad.txt", "BAD.TXT");  // same size, date and time, other bytes
  }

  std::string MetricsFile() const { return root.ReadFile("metrics/korvelin_Nightly.prom"); }

  TemporaryDirectory root;
};

TEST_F(MetricsFileTest, EveryRunLeavesAStrictlyFormedFileWithItsFindings) {
  const int64_t before = static_cast<int64_t>(time(nullptr));
  ProgramOutcome first = Run();
  ASSERT_EQ(first.exitCode, 0) << first.Describe();
  ASSERT_TRUE(root.Exists("metrics/korvelin_Nightly.prom"));
  ChangeTree();
  ProgramOutcome second = Run();
  ASSERT_EQ(second.exitCode, 0) << second.Describe();
  const int64_t after = static_cast<int64_t>(time(nullptr));

  std::map<std::string, std::vector<Sample>> metrics;
  std::string error;
  const std::string text = MetricsFile();
  ASSERT_TRUE(ParseMetrics(text, &metrics, &error)) << error << "\n" << text;
  const std::map<std::string, double> expected = {
      {"korvelin_run_exit_status", 0},   {"korvelin_run_checked_files", 4},
      {"korvelin_run_checked_bytes", 27}, {"korvelin_run_new_files", 1},
      {"korvelin_run_deleted_files", 1}, {"korvelin_run_changed_files", 1},
      {"korvelin_run_bad_files", 1},     {"korvelin_run_error_entries", 0}};
  for (const auto& [name, value] : expected) {
    ASSERT_EQ(metrics[name].size(), 1u) << name;
    EXPECT_EQ(metrics[name][0].value, value) << name;
  }
  for (const auto& [name, samples] : metrics) {
    ASSERT_EQ(samples.size(), 1u) << name;
    EXPECT_EQ(samples[0].labels, (std::map<std::string, std::string>{{"profile", "Nightly"}, {"mode", "one_file"}}))
        << name;
  }
  ASSERT_EQ(metrics["korvelin_run_end_time_seconds"].size(), 1u);
  EXPECT_GE(metrics["korvelin_run_end_time_seconds"][0].value, before);
  EXPECT_LE(metrics["korvelin_run_end_time_seconds"][0].value, after);
  ASSERT_EQ(metrics["korvelin_run_duration_seconds"].size(), 1u);
  EXPECT_GE(metrics["korvelin_run_duration_seconds"][0].value, 0);
  EXPECT_LE(metrics["korvelin_run_duration_seconds"][0].value, after - before + 1);

  // Readable by the collector, and nothing but the file left in the directory.
  struct stat status {};
  ASSERT_EQ(stat((root.Path() / "metrics/korvelin_Nightly.prom").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path() / "metrics"),
                          std::filesystem::directory_iterator()),
            1);

  // Where Debian's prometheus package is installed, its own checker reads the file too.
  if (std::system("command -v promtool >/dev/null 2>&1") == 0) {
    const std::string file = (root.Path() / "metrics/korvelin_Nightly.prom").string();
    EXPECT_EQ(std::system(("promtool check metrics < '" + file + "'").c_str()), 0);
  }
}

// A link planted where the file goes is replaced, never written through.
TEST_F(MetricsFileTest, ALinkInPlaceIsReplacedNotFollowed) {
  const std::filesystem::path target = root.WriteFile("elsewhere.txt", "precious\n");
  std::filesystem::create_symlink(target, root.Path() / "metrics/korvelin_Nightly.prom");
  ProgramOutcome result = Run();
  ASSERT_EQ(result.exitCode, 0) << result.Describe();
  EXPECT_EQ(root.ReadFile("elsewhere.txt"), "precious\n");
  EXPECT_FALSE(std::filesystem::is_symlink(root.Path() / "metrics/korvelin_Nightly.prom"));
  EXPECT_NE(MetricsFile().find("korvelin_run_exit_status{"), std::string::npos);
}

// Without the variable nothing is written anywhere; with a directory that cannot take the file
// the run says so and ends with at least 1, as for any result file it could not write.
TEST_F(MetricsFileTest, NoVariableNoFileAndAnUnwritableDirectoryIsSaid) {
  ProgramOutcome plain = RunProgram({.arguments = {"Nightly", "-a"}, .workingDirectory = root.Path() / "work", .environment = {}});
  ASSERT_EQ(plain.exitCode, 0) << plain.Describe();
  EXPECT_FALSE(root.Exists("metrics/korvelin_Nightly.prom"));

  const std::string missing = (root.Path() / "no-such-directory").string();
  ProgramOutcome result = RunProgram({.arguments = {"Nightly", "-a"},
                                      .workingDirectory = root.Path() / "work",
                                      .environment = {{"KORVELIN_METRICS_DIR", missing}}});
  EXPECT_EQ(result.exitCode, 1) << result.Describe();
  EXPECT_NE(result.standardError.find("Korvelin Report Output: Can't write to " + missing + "/korvelin_Nightly.prom"),
            std::string::npos)
      << result.standardError;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The parser itself refuses what the collector would refuse.
TEST(MetricsParser, RefusesMalformedFiles) {
  const char* const malformed[] = {
      "# HELP a x\n# TYPE a gauge\na 1",                 // no final line feed
      "a 1\n",                                            // no HELP, no TYPE
      "# HELP a x\n# TYPE a gauge\na{b=\"c\"\"} 1\n",     // stray quote
      "# HELP a x\n# TYPE a gauge\na{b=\"c\\q\"} 1\n",    // unknown escape
      "# HELP a x\n# TYPE a gauge\na one\n",              // not a number
      "# HELP a x\n# TYPE a gauge\na 1\n# HELP a x\n",    // HELP after samples
      "# HELP 1a x\n# TYPE 1a gauge\n1a 1\n",             // bad name
  };
  for (const char* text : malformed) {
    std::map<std::string, std::vector<Sample>> metrics;
    std::string error;
    EXPECT_FALSE(ParseMetrics(text, &metrics, &error)) << text;
  }
  std::map<std::string, std::vector<Sample>> metrics;
  std::string error;
  EXPECT_TRUE(ParseMetrics("# HELP a x\n# TYPE a gauge\na{b=\"c\\\"d\\\\\",e=\"\"} 1.5\n", &metrics, &error)) << error;
  EXPECT_EQ(metrics["a"][0].labels["b"], "c\\\"d\\\\");
}

}  // namespace
