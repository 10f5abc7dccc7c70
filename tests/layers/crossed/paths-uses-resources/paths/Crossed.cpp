// Not built: what the layer check must refuse.
#include "resources/ControlIds.h"
