#include "report/RunMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The whole text of one file, byte for byte: the names, the HELP and TYPE lines, the labels and
// the number forms the textfile collector reads.
TEST(RunMetrics, TextIsTheExpositionFormat) {
  RunMetrics metrics;
  metrics.profile = "Nightly";
  metrics.storageMode = OneFile;
  metrics.endTime = 1766400000;
  metrics.durationSeconds = 12.3456;
  metrics.exitStatus = 1;
  metrics.filesChecked = 12741;
  metrics.bytesChecked = 48000000000.0L;
  metrics.newFiles = 5;
  metrics.deletedFiles = 1;
  metrics.changedFiles = 2;
  metrics.badFiles = 3;
  metrics.errorEntries = 4;
  const std::string labels = "{profile=\"Nightly\",mode=\"one_file\"} ";
  const std::string text = MetricsText(metrics);
  for (const std::string& line :
       {"# TYPE korvelin_run_end_time_seconds gauge\nkorvelin_run_end_time_seconds" + labels + "1766400000\n",
        "korvelin_run_duration_seconds" + labels + "12.346\n", "korvelin_run_exit_status" + labels + "1\n",
        "korvelin_run_checked_files" + labels + "12741\n",
        "korvelin_run_checked_bytes" + labels + "48000000000\n", "korvelin_run_new_files" + labels + "5\n",
        "korvelin_run_deleted_files" + labels + "1\n", "korvelin_run_changed_files" + labels + "2\n",
        "# TYPE korvelin_run_bad_files gauge\nkorvelin_run_bad_files" + labels + "3\n",
        "korvelin_run_error_entries" + labels + "4\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  // Ten gauges, each a HELP, a TYPE and a sample line.
  size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 30u);
  EXPECT_EQ(text.back(), '\n');
}

// A profile name may hold a double quote; it is escaped in the label, and the file takes the
// name as typed.
TEST(RunMetrics, LabelValuesAreEscapedAndTheModeNamed) {
  RunMetrics metrics;
  metrics.profile = "My \"Photos\"";
  metrics.storageMode = EveryPath;
  EXPECT_NE(MetricsText(metrics).find("{profile=\"My \\\"Photos\\\"\",mode=\"every_path\"}"), std::string::npos);
  EXPECT_EQ(MetricsFileName("KORVELIN"), "korvelin_KORVELIN.prom");
  EXPECT_EQ(MetricsFileName("My \"Photos\""), "korvelin_My \"Photos\".prom");
}

}  // namespace
