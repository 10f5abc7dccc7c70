#pragma once

#include "core/MainDialogState.h"

// One run at a time per working directory. Runs of different profiles share the temporary
// combined file and the settings file there; the run lock (korvelin.lck) serializes them. It is
// held from where it is taken until the program ends, past the run's last write.

/// Takes the run lock at the start of an unattended run, waiting while another run holds it
/// (said once on standard error). False when the run must not start: the lock file's name is
/// taken by something that is not this user's lock file, or a stop signal came while waiting;
/// the reason has been told. A working directory where no lock file can be made (read-only) runs
/// without it.
bool TakeRunLockAtStart(const char* workDirectory);

/// Lets the run lock go: when the program is done with the working directory (the kernel lets it
/// go anyway when the process ends).
void ReleaseRunLock();

/// Takes the run lock at Begin in the window (a no-op when it is held already). False, after a
/// message box, when another run holds it or the lock file cannot be used; the run then does not
/// start.
bool TakeRunLockAtBegin(MainDialogState& dialog);
