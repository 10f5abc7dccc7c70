#pragma once

/// The program: reads the command line, allocates the work areas, runs the main window until it
/// closes and frees everything again. Returns the exit code: 0 for a start without -a; with -a
/// the status of the run (UnattendedExitStatus), 2 when it could not start at all.
int OwlMain(int argc, char* argv[]);
