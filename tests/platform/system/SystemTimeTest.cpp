/*
 * Checks the tick count and the local time functions against the POSIX clocks, first with the real
 * clocks and then with fixed functions installed in their place. A test that installs a source
 * passes nullptr again before it ends, so the tests after it see the real clocks. The zone tests
 * go through a fixture that changes TZ, calls tzset so that the C library takes it up, and
 * restores the earlier setting in TearDown.
 */
#include "platform/system/SystemTime.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace {

uint32_t NearWrap() { return 0xFFFFFFF0u; }

LocalDateTime FixedNoon() { return LocalDateTime{2024, 2, 29, 12, 0, 5}; }

// The sum is made in 64 bits and then cut to 32, so the result wraps to 0 after 2^32 ms, about
// 49.7 days.
uint32_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

TEST(SystemTimeTest, TickCountFollowsTheMonotonicClock) {
  uint32_t before = MonotonicMilliseconds();
  uint32_t tick = GetTickCount();
  uint32_t after = MonotonicMilliseconds();
  // Unsigned differences hold across the wrap: with before 0xFFFFFFFE, tick 1 and after 2, this
  // compares 3 with 4. A tick earlier than before would give a huge difference and fail.
  EXPECT_LE(static_cast<uint32_t>(tick - before), static_cast<uint32_t>(after - before));
}

TEST(SystemTimeTest, SourcesReplaceTheClocksUntilReset) {
  SetTickCountSource(&NearWrap);
  EXPECT_EQ(0xFFFFFFF0u, GetTickCount());
  SetTickCountSource(nullptr);
  EXPECT_NE(0xFFFFFFF0u, GetTickCount());

  SetLocalTimeSource(&FixedNoon);
  LocalDateTime fixed = GetLocalTime();
  EXPECT_EQ(2024, fixed.year);
  EXPECT_EQ(29, fixed.day);
  EXPECT_EQ(5, fixed.second);
  SetLocalTimeSource(nullptr);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(local.tm_year + 1900, GetLocalTime().year);
}

// Runs a test body with TZ set to zone and restores the previous zone afterwards.
class TimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = getenv("TZ");
    // Left empty when TZ was not set at all, so TearDown can tell that from TZ set to an empty
    // text.
    if (zone != nullptr) saved_ = zone;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(TimeZoneTest, ConvertsUnixSecondsToLocalTime) {
  struct Case {
    const char* zone;
    int64_t seconds;
    LocalDateTime expected;
  };
  // POSIX zone offsets count westwards. EST5 takes five hours off midnight of 29 February, giving
  // 19:00 on the 28th; JST-9 adds nine hours to 23:59:59 on 31 December 1969, which lands in 1970.
  const Case cases[] = {
      {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
      {"UTC0", 951782400, {2000, 2, 29, 0, 0, 0}},
      {"EST5", 951782400, {2000, 2, 28, 19, 0, 0}},
      {"UTC0", 315532799, {1979, 12, 31, 23, 59, 59}},
      {"UTC0", 4354819199LL, {2107, 12, 31, 23, 59, 59}},
      {"JST-9", -1, {1970, 1, 1, 8, 59, 59}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.zone) + " " + std::to_string(test.seconds));
    UseZone(test.zone);
    LocalDateTime result{};
    ASSERT_TRUE(LocalDateTimeFromUnix(test.seconds, &result));
    EXPECT_EQ(test.expected.year, result.year);
    EXPECT_EQ(test.expected.month, result.month);
    EXPECT_EQ(test.expected.day, result.day);
    EXPECT_EQ(test.expected.hour, result.hour);
    EXPECT_EQ(test.expected.minute, result.minute);
    EXPECT_EQ(test.expected.second, result.second);
  }
}

TEST_F(TimeZoneTest, LocalTimeIsNowInTheLocalZone) {
  UseZone("UTC0");
  time_t before = time(nullptr);
  LocalDateTime now = GetLocalTime();
  time_t after = time(nullptr);
  tm expected{};
  gmtime_r(&before, &expected);
  // The second may turn between the two time calls. If it did and the result does not match the
  // earlier one, the later one is the reference.
  if (before != after && now.second != expected.tm_sec) gmtime_r(&after, &expected);
  EXPECT_EQ(expected.tm_year + 1900, now.year);
  EXPECT_EQ(expected.tm_mon + 1, now.month);
  EXPECT_EQ(expected.tm_mday, now.day);
  EXPECT_EQ(expected.tm_hour, now.hour);
  EXPECT_EQ(expected.tm_min, now.minute);
  EXPECT_EQ(expected.tm_sec, now.second);
}

}  // namespace
