#pragma once

#include "core/MainDialogState.h"

/// The Begin command: saves the path list and settings, runs the check over the path list, shows
/// the results and, under auto-run, closes the program.
void RunBeginCommand(MainDialogState& dialog);
