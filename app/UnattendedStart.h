#pragma once

#include "core/MainDialogState.h"

/// Whether an unattended run may begin: not when its path list is missing (a misspelt profile),
/// could not be read, had an improper format or holds no paths, so that a misconfigured profile
/// never passes for a checked one and a damaged or lost path list never turns into an empty
/// combined file. Says why when it may not; the run then stops before it writes anything.
bool UnattendedRunMayStart(MainDialogState& dialog);
