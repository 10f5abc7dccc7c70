// Not built: what the layer check must refuse.
#include "platform/ui/Dialog.h"
