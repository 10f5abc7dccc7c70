// Not built: what the layer check must refuse.
#include "tests/support/TemporaryDirectory.h"
