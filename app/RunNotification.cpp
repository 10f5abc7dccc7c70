/*
 * Sums up a finished run in one line of counts and offers it as a desktop notification.
 */
#include "app/RunNotification.h"

#include <cstdio>

#include "platform/ui/Dialog.h"
#include "platform/ui/Notification.h"
#include "platform/ui/Window.h"
#include "resources/ControlIds.h"

void RunEndCounts(const RunCounters& counters, int errors, char* buffer, unsigned capacity) {
  std::snprintf(buffer, capacity, "Bad: %u   Changed: %u   New: %u   Deleted: %u   Errors: %d",
                counters.bad, counters.changed, counters.added, counters.deleted,
                errors < 0 ? 0 : errors);
}

void NotifyRunEnd(MainDialogState& dialog, const RunCounters& counters, uint32_t elapsedMilliseconds) {
  // Exactly 10000 ms still sends nothing.
  if (elapsedMilliseconds <= kNotifyRunsLongerThanMilliseconds) return;
  TWindow* main = dialog.window->Parent() != nullptr ? dialog.window->Parent() : dialog.window;
  // The fixed text takes 48 characters and five numbers of up to 10 digits take 50, so 98 and the
  // null fit.
  char body[160];
  RunEndCounts(counters, dialog.window->GetCount(kIdErrorsList), body, sizeof body);
  NotifyIfInactive(main, main->Caption().c_str(), body);
}
