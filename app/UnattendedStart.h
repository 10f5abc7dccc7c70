#pragma once

#include "core/MainDialogState.h"

/// Whether an unattended run may begin: not when its path list could not be read or had an
/// improper format, and not when it holds no paths while the combined file it would replace
/// holds data, so that a damaged or lost path list never turns into an empty combined file. Says
/// why when it may not; the run then stops before it writes anything.
bool UnattendedRunMayStart(MainDialogState& dialog);
