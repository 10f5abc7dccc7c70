#include "platform/system/LoopWakeup.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

namespace {

bool Readable(int descriptor, int milliseconds) {
  pollfd entry{descriptor, POLLIN, 0};
  return poll(&entry, 1, milliseconds) == 1 && (entry.revents & POLLIN) != 0;
}

TEST(LoopWakeupTest, AWakeFromAnotherThreadMakesTheDescriptorReadableUntilDrained) {
  LoopWakeup wakeup;
  ASSERT_GE(wakeup.Descriptor(), 0);
  EXPECT_FALSE(Readable(wakeup.Descriptor(), 0));
  std::thread other([&] { wakeup.Wake(); wakeup.Wake(); });
  other.join();
  EXPECT_TRUE(Readable(wakeup.Descriptor(), 1000));
  EXPECT_EQ(wakeup.Drain().count, 0);
  EXPECT_FALSE(Readable(wakeup.Descriptor(), 0));
}

// The stop signals are blocked in the thread that takes them (as the program blocks them in every
// thread before any starts) and are read as data, never run as handlers.
TEST(LoopWakeupTest, BlockedStopSignalsAreTakenByTheLoop) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  PrepareProcessSignals();
  {
    LoopWakeup wakeup;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      pthread_kill(pthread_self(), signal);
      EXPECT_TRUE(Readable(wakeup.Descriptor(), 1000)) << signal;
      const ReceivedSignals received = wakeup.Drain();
      EXPECT_EQ(received.count, 1) << signal;
      EXPECT_EQ(received.signal, signal);
      EXPECT_FALSE(Readable(wakeup.Descriptor(), 0)) << signal;
    }
    pthread_kill(pthread_self(), SIGTERM);
    pthread_kill(pthread_self(), SIGHUP);
    EXPECT_EQ(wakeup.Drain().count, 2);
  }
  // SIGXFSZ is ignored, so a write past the file-size limit fails instead of ending the process.
  struct sigaction action {};
  sigaction(SIGXFSZ, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  signal(SIGXFSZ, SIG_DFL);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
