/*
 * Checks how many processors the program may use, first limited by a CPU quota text and then by
 * the thread's affinity mask.
 */
#include "platform/system/ProcessorCount.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

TEST(ProcessorCountTest, QuotaLimitsTheProcessors) {
  struct Case {
    const char* cpuMax;
    unsigned available;
    unsigned expected;
  };
  // The text holds a quota and a period, and their quotient is rounded up: 150000/100000 gives 2
  // and 50000/100000 gives 1. It can only lower the available count, and text that is no valid
  // limit leaves it unchanged.
  const Case cases[] = {
      {"max 100000", 16, 16},    {"200000 100000", 16, 2}, {"150000 100000", 16, 2},
      {"50000 100000", 16, 1},   {"1600000 100000", 4, 4}, {"", 8, 8},
      {"garbage", 8, 8},         {"100000 0", 8, 8},       {"-1 100000", 8, 8},
      {"100000x 100000", 8, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessorsWithinQuota(c.cpuMax, c.available), c.expected) << c.cpuMax;
}

TEST(ProcessorCountTest, CountsTheAffinityMaskNotTheMachine) {
  // Affinity is per thread: a thread bound to one processor counts one.
  unsigned bound = 0;
  std::thread thread([&bound] {
    cpu_set_t one;
    CPU_ZERO(&one);
    cpu_set_t current;
    // A failed assertion only leaves the lambda; bound then stays 0 and the check after the join
    // fails.
    ASSERT_EQ(sched_getaffinity(0, sizeof current, &current), 0);
    int first = 0;
    while (!CPU_ISSET(first, &current)) ++first;
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    bound = UsableProcessorCount();
  });
  thread.join();
  EXPECT_EQ(bound, 1u);
  EXPECT_GE(UsableProcessorCount(), 1u);
  EXPECT_LE(UsableProcessorCount(), std::thread::hardware_concurrency());
}

}  // namespace
