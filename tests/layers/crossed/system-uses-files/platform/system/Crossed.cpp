// Not built: what the layer check must refuse.
#include "platform/files/FileAt.h"
