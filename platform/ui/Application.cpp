#include "platform/ui/Application.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/TestHooks.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowConstants.h"

namespace {
TApplication* running = nullptr;

// Long work pumps after every block it reads; the wake-up descriptor is looked at no more often
// than this there, so that a pump stays a few instructions. A stop signal waits at most this.
constexpr std::chrono::milliseconds kWakeupCheckInterval{20};

// A test hook: KORVELIN_SIGNAL_AT_PUMP="SIGNAL:PUMP[,SIGNAL:PUMP...]" sends the program a signal
// at the given pumps of long work (counted from 1), so that a test can stop a run at a set step.
struct SignalAtPump {
  int signal;
  long pump;
};
std::vector<SignalAtPump> SignalsAtPumps() {
  std::vector<SignalAtPump> plan;
  const char* setting = TestHookSetting("KORVELIN_SIGNAL_AT_PUMP");
  if (setting == nullptr) return plan;
  for (const char* at = setting; *at != '\0';) {
    int signal = 0;
    long pump = 0;
    int consumed = 0;
    if (std::sscanf(at, "%d:%ld%n", &signal, &pump, &consumed) != 2) break;
    plan.push_back({signal, pump});
    at += consumed;
    if (*at == ',') ++at;
  }
  return plan;
}
// Answers whether a signal was sent.
bool RaisePlannedSignals(long pump) {
  bool raised = false;
  if constexpr (kTestHooksBuilt) {
    static const std::vector<SignalAtPump> plan = SignalsAtPumps();
    for (const SignalAtPump& planned : plan) {
      if (planned.pump != pump) continue;
      RaiseSignal(planned.signal);
      raised = true;
    }
  }
  return raised;
}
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
  previousLoop_ = CurrentEventLoop();
  SetCurrentEventLoop(this);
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
  SetCurrentEventLoop(previousLoop_);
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
    TakeWakeups(true);
    if (quit_) {
      mainWindow_->Destroy();
      break;
    }
    if (DispatchQueued()) {
      idleCount = 0;
      wantIdle = true;
      continue;
    }
    if (wantIdle) wantIdle = mainWindow_->IdleAction(idleCount++);
  }
}

void TApplication::Exec(TDialog* modal) { LoopWhile(modal); }

void TApplication::Quit() {
  quit_ = true;
  Wake();
}

void TApplication::TakeWakeups(bool always) {
  if (!always) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWakeupCheck_ < kWakeupCheckInterval) return;
    lastWakeupCheck_ = now;
  }
  const ReceivedSignals received = wakeup_.Drain();
  if (received.count == 0) return;
  stopSignals_ += received.count;
  if (onStopSignal) onStopSignal(received.signal, stopSignals_);
}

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

void TApplication::Pump() {
  ++pumpDepth_;
  const bool raised = RaisePlannedSignals(++pumps_);
  CurrentRenderer().DeliverInput(*this, false);
  TakeWakeups(raised);
  DispatchQueued();
  --pumpDepth_;
}

void TApplication::WaitForTurn(int timeoutMs) {
  ++pumpDepth_;
  const bool raised = RaisePlannedSignals(++pumps_);
  Renderer& renderer = CurrentRenderer();
  // A turn with work already waiting does not wait; a raised signal makes the wait end at once.
  if (queue_.empty() && !quit_ && !raised) renderer.AwaitInput(*this, timeoutMs);
  renderer.DeliverInput(*this, false);
  // The wait may have ended on the wake-up descriptor: it is drained at every such turn.
  TakeWakeups(true);
  DispatchQueued();
  --pumpDepth_;
}

void PumpWaitingMessages() {
  if (EventLoop* loop = CurrentEventLoop()) loop->Pump();
}
