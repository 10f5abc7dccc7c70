/*
 * Tests path coverage by text prefix.
 */
#include "paths/PathListRules.h"

// Without its final backslash, kept c:\a would also cover c:\ab\.
bool IsRedundantPath(const std::string& entry, const std::string& kept, bool recursive) {
  return entry == kept || (recursive && entry.compare(0, kept.size(), kept) == 0);
}
