#pragma once

/// Which of the three standard streams were closed when the program started.
struct StandardStreamsAtStart {
  bool inputClosed = false;
  bool outputClosed = false;
  bool errorClosed = false;
};

/// Opens /dev/null on each standard stream that the program was started without, so that no
/// file the program opens later can take its number and receive what is meant for the stream.
/// Called first thing in the process entry; answers which were closed.
StandardStreamsAtStart OpenMissingStandardStreams();

/// Flushes standard output; false, with errno set, when anything written to it since the start
/// could not be written (a full disk, a closed pipe, a stream closed at the start). earlierError
/// is the error of a flush that already failed (0 for none), which the stream no longer knows.
bool StandardOutputWritten(const StandardStreamsAtStart& start, int earlierError);
