/*
 * Starts four workers and checks that each runs with SIGTERM, SIGINT and SIGHUP blocked, while the
 * thread that started them still has all three unblocked after the join.
 */
#include "platform/system/WorkerThreads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace {

bool Blocked(int signal) {
  sigset_t mask;
  // With a null set the SIG_BLOCK argument has no effect: the call only reads the calling thread's
  // mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(WorkerThreadsTest, WorkersBlockTheStopSignalsAndTheCallerKeepsItsMask) {
  ASSERT_FALSE(Blocked(SIGTERM));
  std::atomic<int> blockedInWorkers{0};
  WorkerThreads workers;
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(workers.Start([&blockedInWorkers] {
      if (Blocked(SIGTERM) && Blocked(SIGINT) && Blocked(SIGHUP)) ++blockedInWorkers;
    }));
  }
  EXPECT_EQ(workers.Count(), 4u);
  workers.JoinAll();
  EXPECT_EQ(workers.Count(), 0u);
  EXPECT_EQ(blockedInWorkers.load(), 4);
  EXPECT_FALSE(Blocked(SIGTERM));
  EXPECT_FALSE(Blocked(SIGINT));
  EXPECT_FALSE(Blocked(SIGHUP));
}

}  // namespace
