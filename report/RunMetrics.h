#pragma once

#include <cstdint>
#include <string>

#include "core/ProgramTypes.h"

/// What the metrics file says of one unattended run.
struct RunMetrics {
  std::string profile;          ///< `ProfileName` as typed
  int storageMode = EveryPath;  ///< `EveryPath`, `OneFile`, or -1 when the run never got to know it
  int64_t endTime = 0;          ///< when the run ended, in seconds since 1970-01-01 UTC
  double durationSeconds = 0;   ///< how long the run took
  int exitStatus = 0;           ///< the program's exit status for the run
  uint64_t filesChecked = 0;    ///< the current files (the statistics' "Total number of current files")
  long double bytesChecked = 0; ///< the statistics' "Number of bytes checked"
  uint64_t newFiles = 0;
  uint64_t deletedFiles = 0;
  uint64_t changedFiles = 0;
  uint64_t badFiles = 0;
  uint64_t errorEntries = 0;    ///< entries in the Errors list
};

/// The environment variable that names the directory of the metrics files.
inline constexpr char kMetricsDirectoryVariable[] = "KORVELIN_METRICS_DIR";

/// The metrics file of a profile: "korvelin_" + profile + ".prom".
std::string MetricsFileName(const std::string& profile);

/// The metrics in the Prometheus text exposition format, as node_exporter's textfile collector
/// reads it: one gauge a value, each with its HELP and TYPE lines, labelled with the profile
/// and the storage mode ("every_path", "one_file" or "unknown").
std::string MetricsText(const RunMetrics& metrics);

/// Writes the profile's metrics file into directory, replacing the last one in one step (never
/// through a link). False when it could not be written.
bool WriteMetricsFile(const std::string& directory, const RunMetrics& metrics);

/// The same into the directory open on directoryFd.
bool WriteMetricsFile(int directoryFd, const RunMetrics& metrics);
