#include "engine/ReaderTuner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A device whose throughput rises with the readers up to best and falls beyond it.
double DeviceRate(unsigned readers, unsigned best) {
  const double r = readers;
  return r <= best ? 100e6 * r : 100e6 * best * std::pow(0.9, r - best);
}

TEST(ReaderTunerTest, CachedDataUsesOneReaderPerProcessor) {
  ReaderTuner tuner(8, 64, false);
  EXPECT_EQ(tuner.Readers(), 8u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(tuner.Sample(1u << 30, 100, 0.1, false), 8u);
}

TEST(ReaderTunerTest, DeviceReadsStartFromTheDeviceReportAndClimbToTheBestCount) {
  struct Case {
    unsigned processors;
    bool rotational;
    unsigned best;
  };
  const Case cases[] = {{4, false, 48}, {4, true, 48}, {4, true, 3}, {16, false, 64},
                        {2, true, 1},   {8, false, 12}, {4, true, 20}};
  for (const Case& c : cases) {
    ReaderTuner tuner(c.processors, 64, c.rotational);
    unsigned readers = tuner.Sample(0, 10, 0.1, true);
    EXPECT_EQ(readers, c.rotational ? std::max(c.processors, 4u) : std::min(64u, 4 * c.processors));
    unsigned lowest = 64;
    unsigned highest = 1;
    double settledRate = 0;
    int settled = 0;
    for (int k = 0; k < 40; ++k) {
      readers = tuner.Sample(static_cast<uint64_t>(DeviceRate(readers, c.best) * 0.1), 0, 0.1, true);
      ASSERT_GE(readers, 1u);
      ASSERT_LE(readers, 64u);
      if (k >= 20) {
        lowest = std::min(lowest, readers);
        highest = std::max(highest, readers);
        settledRate += DeviceRate(readers, c.best);
        ++settled;
      }
    }
    // After settling the count moves around the best one, never more than two steps of half
    // again away from it, and the device gives most of what it can.
    EXPECT_LE(lowest, c.best) << c.best;
    EXPECT_GE(highest, c.best) << c.best;
    EXPECT_GE(lowest * 2.25, c.best) << c.best;
    EXPECT_LE(highest, std::min(64.0, c.best * 2.25)) << c.best;
    EXPECT_GE(settledRate / settled, 0.6 * DeviceRate(c.best, c.best)) << c.best;
  }
}

TEST(ReaderTunerTest, ADeviceThatGainsLittleAtEachStepStillGetsADeepQueue) {
  // A few per cent more for every half again as many readers, all the way to the limit: each
  // step alone looks flat, yet the deep queue is much faster than the start.
  ReaderTuner tuner(15, 64, true);
  unsigned readers = tuner.Sample(0, 10, 0.1, true);
  EXPECT_EQ(readers, 15u);
  for (int k = 0; k < 20; ++k) {
    const double rate = 100e6 * std::pow(1.04, std::log(readers) / std::log(1.5));
    readers = tuner.Sample(static_cast<uint64_t>(rate * 0.1), 0, 0.1, true);
  }
  EXPECT_GE(readers, 48u);
}

TEST(ReaderTunerTest, ALimitOfOneIsOne) {
  ReaderTuner tuner(8, 1, false);
  EXPECT_EQ(tuner.Readers(), 1u);
  EXPECT_EQ(tuner.Sample(0, 10, 0.1, true), 1u);
  EXPECT_EQ(tuner.Sample(0, 100, 0.1, true), 1u);
}

}  // namespace
