#include "platform/files/FileTimeSteps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

// A status read proves that no later change hid behind it only when the change it shows is
// older than a step of the file times before the look began.
TEST(FileTimeStepsTest, AChangeWithinAStepOfTheLookMayHideALaterOne) {
  const int64_t step = 5 * kMs;
  const int64_t look = 1700000000 * kSecond + 500 * kMs;
  struct Case {
    const char* title;
    int64_t changed;
    bool mayHide;
  };
  const Case cases[] = {
      {"long before the look", look - kSecond, false},
      {"just over a step before", look - step - 1, false},
      {"exactly a step before", look - step, true},
      {"just before", look - 1, true},
      {"at the look", look, true},
      {"after the look (a clock set back)", look + kSecond, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.title);
    EXPECT_EQ(ChangeMayHideLater(each.changed, look, step), each.mayHide);
  }
  // A change time in whole seconds comes from a file system that keeps no fractions: a second
  // more.
  EXPECT_TRUE(ChangeMayHideLater(1700000000 * kSecond, look, step));
  EXPECT_FALSE(ChangeMayHideLater(1700000000 * kSecond, look + kSecond, step));
}

TEST(FileTimeStepsTest, TheStepOfALocalFileSystemIsMillisecondsAndTheClockMovesOn) {
  const int fd = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  const int64_t step = ChangeTimeStep(fd);
  close(fd);
  EXPECT_GT(step, 0);
  EXPECT_LT(step, 100 * kMs);
  const int64_t before = WallClockNanoseconds();
  const int64_t after = WallClockNanoseconds();
  EXPECT_GE(after, before);
  EXPECT_GT(before, 1600000000 * kSecond);
}

}  // namespace
