#include "tests/support/RecordingReporter.h"

void RecordingReporter::Report(ResultCategory category, const char* text, const char* realPath) {
  if (category == ResultErrors) {
    if (!errorsAccepted) return;
    if (Entries(ResultErrors).size() >= errorsCapacity) {
      errorsAccepted = false;
      stopRequested = true;
      return;
    }
  }
  entries.push_back(Entry{category, text, realPath != nullptr ? realPath : ""});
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
