#pragma once

/// The program: reads the command line, allocates the work areas, runs the main window until it
/// closes and frees everything again. Returns the exit code, 0 in every case.
int OwlMain(int argc, char* argv[]);
