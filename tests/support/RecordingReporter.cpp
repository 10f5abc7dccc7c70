/*
 * Keeps reports in entries and imitates an Errors list that fills up, which turns off further
 * errors and requests a stop.
 */
#include "tests/support/RecordingReporter.h"

void RecordingReporter::Report(ResultCategory category, const char* text, const char* realPath) {
  if (category == ResultErrors) {
    if (!errorsAccepted) return;
    // With errorsCapacity 2 the third error is dropped and sets both flags; later errors end at
    // the check above, while other categories are still recorded.
    if (ErrorsCount() >= errorsCapacity) {
      errorsAccepted = false;
      stopRequested = true;
      return;
    }
  }
  entries.push_back(Entry{category, text, realPath != nullptr ? realPath : ""});
}

size_t RecordingReporter::ErrorsCount() {
  // Tests may clear the entries between runs; then the count starts again.
  if (counted_ > entries.size()) counted_ = errorsCount_ = 0;
  for (; counted_ < entries.size(); ++counted_) {
    if (entries[counted_].category == ResultErrors) ++errorsCount_;
  }
  return errorsCount_;
}

void RecordingReporter::Pump() {
  ++pumps;
  if (onPump) onPump();
}

std::vector<std::string> RecordingReporter::Entries(int category) const {
  std::vector<std::string> texts;
  for (const Entry& entry : entries) {
    if (entry.category == category) texts.push_back(entry.text);
  }
  return texts;
}
