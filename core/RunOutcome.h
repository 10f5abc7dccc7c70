#pragma once

/// How a run ended, as far as its exit status and its final status text need to know.
struct RunOutcome {
  /// The run never began checking: its stored data or its path list could not be used.
  bool couldNotStart = false;
  /// The run stopped before its path list was done (Abort, a signal, too many errors, an error).
  bool stoppedEarly = false;
  /// The run's stored data could not be put in place (the combined file, or its temporary).
  bool storeFailed = false;
  /// A result file of the run (a report file, the log, the metrics or findings file) could not
  /// be written.
  bool outputFailed = false;
};
