/*
 * Renders the figures of one run as a block of gauges that carry the same labels, and stores it
 * under a name made from the profile. The whole text is built in memory before the replacing
 * function gets it. Both WriteMetricsFile overloads use the same name and text and differ in how
 * the directory is given.
 */
#include "report/RunMetrics.h"

#include <cstdio>

#include "platform/files/ReplaceFileInDirectory.h"

namespace {

// A label value with backslash, double quote and line feed escaped, as the format asks.
std::string LabelValue(const std::string& text) {
  std::string escaped;
  // A single pass over the source, so a backslash added here is not escaped again: a"b becomes
  // a\"b, and a\b becomes a\\b.
  for (char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\\\"";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Appends one metric of three lines. Labels, help and value go in as they are, so the caller has
// to escape label values first. The type is gauge because a value describes a single run and may
// be lower after the next one.
void AddGauge(std::string& text, const char* name, const char* help, const std::string& labels,
              const std::string& value) {
  text += std::string("# HELP ") + name + " " + help + "\n";
  text += std::string("# TYPE ") + name + " gauge\n";
  text += std::string(name) + "{" + labels + "} " + value + "\n";
}

// Prints a floating-point count without fraction or exponent, so 5000000 stays "5000000" and does
// not become "5e+06".
std::string Whole(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0Lf", value);
  return text;
}

}  // namespace

std::string MetricsFileName(const std::string& profile) { return "korvelin_" + profile + ".prom"; }

std::string MetricsText(const RunMetrics& metrics) {
  // Built once and passed to every gauge, for example profile="home",mode="one_file". A storage
  // mode other than the two known ones, such as the initial -1 of a run that failed early, becomes
  // "unknown" and the label is still present.
  const std::string labels = "profile=\"" + LabelValue(metrics.profile) + "\",mode=\"" +
                             (metrics.storageMode == OneFile     ? "one_file"
                              : metrics.storageMode == EveryPath ? "every_path"
                                                                 : "unknown") + "\"";
  char duration[64];
  // Three decimals keep milliseconds: 12.3456 is written as 12.346.
  std::snprintf(duration, sizeof duration, "%.3f", metrics.durationSeconds);
  std::string text;
  AddGauge(text, "korvelin_run_end_time_seconds",
           "When the last unattended run of the profile ended, in seconds since 1970.", labels,
           std::to_string(metrics.endTime));
  AddGauge(text, "korvelin_run_duration_seconds", "How long the last unattended run took.", labels,
           duration);
  AddGauge(text, "korvelin_run_exit_status",
           "Exit status of the last run: 0 finished, 1 finished with errors, 2 stopped early or "
           "could not start.",
           labels, std::to_string(metrics.exitStatus));
  AddGauge(text, "korvelin_run_checked_files", "Current files of the last run.", labels,
           std::to_string(metrics.filesChecked));
  AddGauge(text, "korvelin_run_checked_bytes", "Bytes read for checksums in the last run.", labels,
           Whole(metrics.bytesChecked));
  AddGauge(text, "korvelin_run_new_files", "New files found by the last run.", labels,
           std::to_string(metrics.newFiles));
  AddGauge(text, "korvelin_run_deleted_files", "Deleted files found by the last run.", labels,
           std::to_string(metrics.deletedFiles));
  AddGauge(text, "korvelin_run_changed_files", "Changed files found by the last run.", labels,
           std::to_string(metrics.changedFiles));
  AddGauge(text, "korvelin_run_bad_files",
           "Bad files (same name, date, time and size, another checksum) found by the last run.",
           labels, std::to_string(metrics.badFiles));
  AddGauge(text, "korvelin_run_error_entries", "Entries in the Errors list of the last run.", labels,
           std::to_string(metrics.errorEntries));
  // The text ends with the line feed of the last gauge, which the exposition format requires after
  // its final line.
  return text;
}

bool WriteMetricsFile(const std::string& directory, const RunMetrics& metrics) {
  return ReplaceFileInDirectory(directory, MetricsFileName(metrics.profile), MetricsText(metrics));
}

// Mode 0644 lets the owner write and everyone read, so a collector running under another account
// can open the file.
bool WriteMetricsFile(int directoryFd, const RunMetrics& metrics) {
  return ReplaceFileAt(directoryFd, MetricsFileName(metrics.profile), MetricsText(metrics), 0644);
}
