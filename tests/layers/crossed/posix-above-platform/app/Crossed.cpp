// Not built: what the layer check must refuse.
#include <unistd.h>
