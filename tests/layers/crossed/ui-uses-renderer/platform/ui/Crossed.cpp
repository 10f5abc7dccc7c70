// Not built: what the layer check must refuse.
#include "platform/renderers/qt/QtRenderer.h"
