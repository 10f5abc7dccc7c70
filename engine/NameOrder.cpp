#include "engine/NameOrder.h"

#include <cstring>

int NameOrder(const char* a, const char* b) {
  // strcmp compares as unsigned char and counts the terminator as the byte 0: exactly this order.
  const int order = std::strcmp(a, b);
  return (order > 0) - (order < 0);
}
