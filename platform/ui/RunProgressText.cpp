/*
 * Builds the progress text of a run from counts and a rate, and measures that rate over a sliding
 * window of samples.
 */
#include "platform/ui/RunProgressText.h"

#include <cstdio>

namespace {
constexpr auto kRateWindow = std::chrono::seconds(5);
constexpr auto kShortestRateTime = std::chrono::milliseconds(500);
constexpr auto kSampleInterval = std::chrono::milliseconds(100);
}  // namespace

std::string ByteCountText(double bytes) {
  static const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
  size_t unit = 0;
  // The limit is 999.5 because "%.0f" would round anything above it to 1000: 999.6 bytes become
  // "1.0 kB".
  while (bytes >= 999.5 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    bytes /= 1000.0;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  } else {
    // From 99.95 on, one decimal would round up to "100.0", so the decimal is dropped.
    std::snprintf(text, sizeof text, bytes < 99.95 ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
  }
  return text;
}

std::string ProgressText(uint64_t files, uint64_t bytes, double bytesPerSecond) {
  std::string text = "[" + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
                     ByteCountText(static_cast<double>(bytes));
  if (bytesPerSecond >= 0) text += ", " + ByteCountText(bytesPerSecond) + "/s";
  return text + "]";
}

double ProgressRate::Sample(std::chrono::steady_clock::time_point now, uint64_t bytes) {
  if (points_.empty() || now - points_.back().when >= kSampleInterval) points_.push_back({now, bytes});
  while (points_.size() > 2 && now - points_[1].when >= kRateWindow) points_.pop_front();
  const auto measured = now - points_.front().when;
  if (measured < kShortestRateTime) return -1;
  return static_cast<double>(bytes - points_.front().bytes) / std::chrono::duration<double>(measured).count();
}
