#include "app/DialogReporter.h"

#include "core/ProgramTexts.h"
#include "platform/system/RunProgress.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "report/ResultLists.h"

DialogReporter::DialogReporter(MainDialogState& dialog) : dialog_(dialog), loop_(CurrentEventLoop()) {}

void DialogReporter::Report(ResultCategory category, const char* text, const char* realPath) {
  AddResultEntry(dialog_, category, text, realPath);
}

void DialogReporter::RunStarting() {
  dialog_.view->ShowResultView();
  ResetRunProgress();
}

// The process-wide counts are what the terminal progress line and the desktop notice show.
void DialogReporter::BytesRead(uint64_t bytes) { AddRunProgressBytes(bytes); }

void DialogReporter::FileChecked() { AddRunProgressFile(); }

void DialogReporter::SetStatus(const char* text) { dialog_.view->SetStatusText(text); }

void DialogReporter::ShowMessage(const char* text) { ShowMessageBox(dialog_.window, text, kErrorTitle); }

void DialogReporter::Pump() { PumpWaitingMessages(); }

void DialogReporter::WaitForTurn(int timeoutMs) {
  // Without a loop there is no input and no stop signal to take: the workers' wake alone.
  if (loop_ == nullptr) {
    Reporter::WaitForTurn(timeoutMs);
    return;
  }
  loop_->WaitForTurn(timeoutMs);
}

void DialogReporter::WakeRunThread() {
  if (loop_ == nullptr) {
    Reporter::WakeRunThread();
    return;
  }
  loop_->Wake();
}
