/*
 * Checks that SpinThenLock returns a lock that owns the mutex, both when several threads compete
 * for it and when another thread holds it for a while.
 */
#include "platform/system/SpinThenLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(SpinThenLockTest, ThreadsTakingTheLockTogetherNeverShareIt) {
  std::mutex mutex;
  long counted = 0;  // guarded by mutex
  constexpr int kThreads = 6;
  constexpr int kEach = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < kEach; ++k) {
        std::unique_lock<std::mutex> lock = SpinThenLock(mutex);
        ASSERT_TRUE(lock.owns_lock());
        ++counted;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 6 threads times 20000 rounds make 120000; two threads inside the lock together could lose an
  // increment and leave less.
  EXPECT_EQ(counted, long{kThreads} * kEach);
}

TEST(SpinThenLockTest, ALockHeldLongerThanTheTriesIsWaitedFor) {
  std::mutex mutex;
  std::atomic<bool> held{false};
  std::atomic<bool> letGo{false};
  std::thread holder([&] {
    std::lock_guard<std::mutex> lock(mutex);
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    letGo = true;
  });
  while (!held) std::this_thread::yield();
  std::unique_lock<std::mutex> lock = SpinThenLock(mutex);
  EXPECT_TRUE(lock.owns_lock());
  // letGo is set while the holder still has the mutex, so true here shows that the call waited for
  // the release.
  EXPECT_TRUE(letGo.load());
  lock.unlock();
  holder.join();
  // And a free lock is taken at once.
  std::unique_lock<std::mutex> again = SpinThenLock(mutex);
  EXPECT_TRUE(again.owns_lock());
}
