#include "app/DialogReporter.h"

#include "core/ProgramTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "report/ResultLists.h"

void DialogReporter::Report(ResultCategory category, const char* text, const char* realPath) {
  AddResultEntry(dialog_, category, text, realPath);
}

void DialogReporter::RunStarting() { dialog_.view->ShowResultView(); }

void DialogReporter::SetStatus(const char* text) { dialog_.view->SetStatusText(text); }

void DialogReporter::ShowMessage(const char* text) { ShowMessageBox(dialog_.window, text, kErrorTitle); }

void DialogReporter::Pump() { PumpWaitingMessages(); }
