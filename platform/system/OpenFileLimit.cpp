/*
 * Queries the soft descriptor limit; a failed query and an unlimited setting both give 1048576.
 */
#include "platform/system/OpenFileLimit.h"

#include <sys/resource.h>

size_t OpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return static_cast<size_t>(1) << 20;
  return static_cast<size_t>(limit.rlim_cur);
}
