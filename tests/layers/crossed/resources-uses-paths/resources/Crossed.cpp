// Not built: what the layer check must refuse.
#include "paths/DriveBrowser.h"
