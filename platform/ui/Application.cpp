#include "platform/ui/Application.h"

#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowConstants.h"

namespace {
TApplication* running = nullptr;
}  // namespace

TApplication::TApplication(const char*) {}

TApplication::~TApplication() {
  if (running == this) running = previous_;
  delete mainWindow_;
}

TApplication* TApplication::Current() { return running; }

int TApplication::Run() {
  previous_ = running;
  running = this;
  InitMainWindow();
  if (mainWindow_ != nullptr) {
    Renderer& renderer = CurrentRenderer();
    mainWindow_->MarkCreated();
    renderer.WindowCreated(*mainWindow_);
    mainWindow_->SetupWindow();
    if (mainWindow_->IsWindow()) {
      mainWindow_->MarkVisible(true);
      if (TDialog* client = mainWindow_->Client(); client && client->IsWindow()) {
        client->MarkVisible(true);
      }
      renderer.WindowShown(*mainWindow_);
      LoopWhile(nullptr);
    }
  }
  queue_.clear();
  running = previous_;
  return 0;
}

bool TApplication::MainWindowAlive() const {
  return mainWindow_ != nullptr && mainWindow_->IsWindow();
}

void TApplication::LoopWhile(TDialog* modal) {
  Renderer& renderer = CurrentRenderer();
  long idleCount = 0;
  bool wantIdle = true;
  while (MainWindowAlive() && (modal == nullptr || modal->IsWindow())) {
    // Wait for input only when there is nothing to do, so that a waiting program uses no
    // processor time.
    renderer.DeliverInput(*this, queue_.empty() && !wantIdle);
    if (DispatchQueued()) {
      idleCount = 0;
      wantIdle = true;
      continue;
    }
    if (wantIdle) wantIdle = mainWindow_->IdleAction(idleCount++);
  }
}

void TApplication::RunModalLoop(TDialog& dialog) { LoopWhile(&dialog); }

void TApplication::PostCommand(TDialog* target, int id, int notification) {
  queue_.push_back(Message{Message::Kind::Command, target, id, notification});
}

void TApplication::PostCloseRequest(TWindow* target) {
  queue_.push_back(Message{Message::Kind::CloseRequest, target, 0, 0});
}

void TApplication::ForgetTarget(TWindow* target) {
  for (Message& message : queue_) {
    if (message.target == target) message.target = nullptr;
  }
}

bool TApplication::DispatchQueued() {
  bool any = false;
  while (!queue_.empty()) {
    Message message = queue_.front();
    queue_.pop_front();
    any = true;
    Dispatch(message);
  }
  return any;
}

void TApplication::Dispatch(const Message& message) {
  if (message.target == nullptr || !message.target->IsWindow()) return;
  if (message.kind == Message::Kind::Command) {
    if (auto* dialog = dynamic_cast<TDialog*>(message.target)) {
      dialog->DispatchCommand(message.id, message.notification);
    }
    return;
  }
  if (auto* frame = dynamic_cast<TFrameWindow*>(message.target)) {
    frame->CloseWindow();
  } else if (auto* dialog = dynamic_cast<TDialog*>(message.target)) {
    // The system menu's Close on a dialog is its cancel command.
    dialog->DispatchCommand(IDCANCEL, kNotifyClicked);
  }
}

void TApplication::PumpWaitingMessages() {
  ++pumpDepth_;
  CurrentRenderer().DeliverInput(*this, false);
  DispatchQueued();
  --pumpDepth_;
}

void PumpWaitingMessages() {
  if (TApplication* application = TApplication::Current()) application->PumpWaitingMessages();
}
