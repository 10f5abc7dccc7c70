/*
 * Works out a processor count in two steps. The affinity mask, or failing that the online count,
 * gives an upper bound of at least 1. The control group's quota text then goes through
 * ProcessorsWithinQuota, which can lower that bound but not raise it. Text that is missing or
 * malformed leaves the bound as it is.
 */
#include "platform/system/ProcessorCount.h"

#include <sched.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

unsigned AffinityProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails when the kernel's mask is larger than the fixed-size set, so the online count
  // stands in for it.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

// The cpu.max of the group this process belongs to (cgroup v2: one line "0::/PATH"), in that
// form whichever control-group version holds it.
std::string CpuMaxText() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(groups, line)) {
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  }
  // The line "0::/a" gives the group "/a". Where that path does not exist under the mount, the
  // file at the root is tried.
  for (const std::string& path : {"/sys/fs/cgroup" + group + "/cpu.max", std::string("/sys/fs/cgroup/cpu.max")}) {
    std::ifstream file(path);
    std::string text;
    if (file && std::getline(file, text)) return text;
  }
  // A machine still on the first control-group version keeps the same two numbers apart
  // (a quota of -1 means none).
  std::ifstream quota("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
  std::ifstream period("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
  long long quotaValue = -1;
  long long periodValue = 0;
  if (quota >> quotaValue && period >> periodValue && quotaValue > 0) {
    return std::to_string(quotaValue) + " " + std::to_string(periodValue);
  }
  return std::string();
}

}  // namespace

unsigned ProcessorsWithinQuota(const std::string& cpuMaxText, unsigned available) {
  std::istringstream fields(cpuMaxText);
  std::string quotaText;
  unsigned long long period = 0;
  if (!(fields >> quotaText >> period) || period == 0 || quotaText == "max") return available;
  unsigned long long quota = 0;
  const char* end = quotaText.data() + quotaText.size();
  const auto [stop, error] = std::from_chars(quotaText.data(), end, quota);
  // The whole field must be digits: "-1" and "5x" both count as no quota.
  if (error != std::errc() || stop != end || quota == 0) return available;
  // Rounds up, so 150000 over 100000 allows 2 processors and 50000 allows 1, not 0.
  const unsigned long long allowed = (quota + period - 1) / period;
  if (allowed >= available) return available;
  return static_cast<unsigned>(allowed);
}

unsigned UsableProcessorCount() {
  const unsigned count = ProcessorsWithinQuota(CpuMaxText(), AffinityProcessorCount());
  return count > 0 ? count : 1u;
}
