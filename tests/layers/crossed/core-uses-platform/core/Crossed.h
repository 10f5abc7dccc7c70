// Not built: what the layer check must refuse.
#include "platform/system/SystemTime.h"
