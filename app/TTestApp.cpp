/*
 * Puts the main dialog into a frame window of fixed size and passes stop signals on to that
 * dialog.
 */
#include "app/TTestApp.h"

#include "app/StopSignals.h"
#include "app/TTestDialog.h"
#include "app/TTestWindow.h"
#include "core/ProgramTexts.h"
#include "platform/ui/WindowConstants.h"
#include "resources/MainDialogTemplate.h"

TTestApp::TTestApp(ProcessValues& process) : TApplication(nullptr), process_(process) {}

TTestApp::~TTestApp() = default;

void TTestApp::InitMainWindow() {
  auto* dialog = new TTestDialog(nullptr, kMainDialogName, process_);
  auto* frame = new TTestWindow(nullptr, kSelectionCaption, dialog, true);
  frame->Attr.Style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  SetMainWindow(frame);
  frame->SetIcon(kMainDialogName);
  // The lambda keeps a plain pointer, so it may be called only while the dialog exists.
  onStopSignal = [dialog](int signal, int count) { StopSignalReceived(*dialog, signal, count); };
}
