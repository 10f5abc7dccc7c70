/*
 * Passes message boxes and questions to the current renderer, or writes them to standard error
 * when the run is unattended and the renderer would wait for an answer.
 */
#include "platform/ui/MessageBox.h"

#include <atomic>
#include <cstdio>

#include "platform/system/JournalStream.h"
#include "platform/ui/Renderer.h"

namespace {
std::atomic<bool> unattended{false};
}  // namespace

void SetMessageBoxesUnattended() { unattended = true; }

void ShowMessageBox(TWindow* owner, const char* text, const char* title) {
  Renderer& renderer = CurrentRenderer();
  // Both conditions are needed: a renderer that does not wait still gets the call in an unattended
  // run.
  if (unattended && renderer.MessageBoxesWait()) {
    // Null texts are replaced by empty ones because "%s" must not receive a null pointer.
    std::fprintf(stderr, "%s%s: %s\n", StandardErrorPrefix(kJournalError), title ? title : "",
                 text ? text : "");
    std::fflush(stderr);
    return;
  }
  renderer.ShowMessageBox(owner, text ? text : "", title ? title : "");
}

bool AskYesNo(TWindow* owner, const char* text, const char* title) {
  Renderer& renderer = CurrentRenderer();
  // Nobody watches an unattended run: the question is written down and answered Yes.
  if (unattended && renderer.MessageBoxesWait()) {
    std::fprintf(stderr, "%s%s: %s Yes\n", StandardErrorPrefix(kJournalError), title ? title : "",
                 text ? text : "");
    std::fflush(stderr);
    return true;
  }
  return renderer.AskYesNo(owner, text ? text : "", title ? title : "");
}
