// Not built: what the layer check must refuse.
#include "engine/RunDriver.h"
