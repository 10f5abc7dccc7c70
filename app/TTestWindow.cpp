#include "app/TTestWindow.h"

#include "core/MainDialogState.h"
#include "core/ProgramTexts.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"

TTestWindow::TTestWindow(TWindow* parent, const char* caption, TDialog* client,
                         bool shrinkToClient)
    : TFrameWindow(parent, caption, client, shrinkToClient) {}

TTestWindow::~TTestWindow() = default;

bool TTestWindow::IdleAction(long idleCount) {
  // The dialog's hook decides how long idle calls are wanted, so that the program uses no
  // processor time once the auto-run point has passed.
  return TFrameWindow::IdleAction(idleCount);
}

// The desktop need not start at 0: with left 100, right 1100 and width 400, x is (1000 - 400) / 2
// + 100 = 400.
void CentreOnDesktop(const Rect& desktop, int width, int height, int* x, int* y) {
  *x = (desktop.right - desktop.left - width) / 2 + desktop.left;
  *y = (desktop.bottom - desktop.top - height) / 2 + desktop.top;
}

void TTestWindow::SetupWindow() {
  TFrameWindow::SetupWindow();
  Rect frame = GetWindowRect();
  int x = 0;
  int y = 0;
  CentreOnDesktop(GetDesktopRect(), frame.Width(), frame.Height(), &x, &y);
  SetWindowPos(x, y, frame.Width(), frame.Height(),
               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  GetSystemMenu(false);
  RemoveMenu(SC_CLOSE, MF_BYCOMMAND);
}

bool TTestWindow::CanClose() {
  auto* state = dynamic_cast<MainDialogState*>(Client());
  if (state != nullptr && state->pumpingLoops > 0) {
    // The window cannot go while a loop still uses it. During a run the user is asked whether
    // to stop it: then the run stops as on Abort and the window closes once it is over.
    if (state->Busy && Client()->IsItemVisible(kIdNewList) && !state->closeAfterRun &&
        AskYesNo(this, kStopCheckQuestion, kQuestionTitle)) {
      state->StopRequested = 1;
      Client()->ShowItem(kIdAbort, false);
      state->closeAfterRun = true;
    }
    return false;
  }
  return TFrameWindow::CanClose();
}
