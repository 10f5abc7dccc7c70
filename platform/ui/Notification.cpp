/*
 * Passes a notification to the current renderer, turning null texts into empty ones.
 */
#include "platform/ui/Notification.h"

#include "platform/ui/Renderer.h"

void NotifyIfInactive(TWindow* owner, const char* summary, const char* body) {
  CurrentRenderer().NotifyIfInactive(owner, summary ? summary : "", body ? body : "");
}
