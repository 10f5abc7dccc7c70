// Not built: what the layer check must refuse.
#include "app/PathListDialog.h"
