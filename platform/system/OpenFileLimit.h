#pragma once

#include <cstddef>

/// How many files this process may hold open at once (its soft limit); a large number when the
/// system sets none.
size_t OpenFileLimit();
