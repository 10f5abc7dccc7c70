#pragma once

#include <string>

/// The number of processors this process may really use: the processors of its affinity mask,
/// reduced to the quota of its control group (cgroup cpu.max, quota over period, rounded up) when
/// one is set. At least 1.
unsigned UsableProcessorCount();

/// The processor count a cgroup v2 cpu.max text ("max 100000" or "QUOTA PERIOD") allows out of
/// available processors: available when no quota is set or the text cannot be read.
unsigned ProcessorsWithinQuota(const std::string& cpuMaxText, unsigned available);
