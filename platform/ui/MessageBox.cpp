/*
 * Passes a message box to the current renderer, turning null texts into empty ones.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/Renderer.h"

void ShowMessageBox(TWindow* owner, const char* text, const char* title) {
  CurrentRenderer().ShowMessageBox(owner, text ? text : "", title ? title : "");
}
