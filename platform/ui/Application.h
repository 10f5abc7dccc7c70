#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

#include "platform/system/LoopWakeup.h"
#include "platform/ui/EventLoop.h"

class TDialog;
class TFrameWindow;
class TWindow;

/// One queued message.
struct Message {
  enum class Kind { Command, CloseRequest } kind;
  TWindow* target;
  int id;
  int notification;
};

/// The application object: creates the main window through its hook and owns the message loop,
/// which it offers as the EventLoop. Each turn also drains the loop's wake-up descriptor and hands
/// the stop signals found there to onStopSignal.
class TApplication : public EventLoop {
 public:
  explicit TApplication(const char* name = nullptr);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  /// Creates and shows the main window, then runs the message loop until it is gone. Returns the
  /// exit code (0).
  int Run();
  /// Hook that creates the main window and sets it with SetMainWindow.
  virtual void InitMainWindow() {}

  void SetMainWindow(TFrameWindow* window) { mainWindow_ = window; }
  TFrameWindow* GetMainWindow() const { return mainWindow_; }

  void Exec(TDialog* modal) override;
  void Pump() override;
  void WaitForTurn(int timeoutMs) override;
  void Quit() override;
  void Wake() override { wakeup_.Wake(); }
  void PostCommand(TDialog* target, int id, int notification) override;
  void PostCloseRequest(TWindow* target) override;
  void ForgetTarget(TWindow* target) override;

  /// Delivers pending input and dispatches every queued message, without waiting (Pump).
  void PumpWaitingMessages() { Pump(); }
  /// Runs the loop until the dialog is no longer a window (or the main window is gone).
  void RunModalLoop(TDialog& dialog) { Exec(&dialog); }
  /// The descriptor that a renderer waiting for input must also wait on: readable when the loop
  /// has to take a turn (Wake, a stop signal). -1 when there is none.
  int WakeDescriptor() const { return wakeup_.Descriptor(); }
  /// Waits until that descriptor is readable or timeoutMs pass (for a renderer without input of
  /// its own to wait on); answers whether it is readable.
  bool WaitForWakeup(int timeoutMs) const { return wakeup_.Wait(timeoutMs); }
  /// Called on the loop's thread with each batch of stop signals (SIGTERM, SIGINT, SIGHUP); the
  /// count is the number of stop signals received since the start, this batch included.
  std::function<void(int signal, int count)> onStopSignal;
  /// How many PumpWaitingMessages and WaitForTurn calls are running (above 0 inside long work).
  int PumpDepth() const { return pumpDepth_; }
  /// Number of messages waiting in the queue.
  size_t PendingMessages() const { return queue_.size(); }
  /// How many turns of long work (Pump and WaitForTurn) were taken.
  long Turns() const { return pumps_; }

  /// The running application, or nullptr.
  static TApplication* Current();

 private:
  bool MainWindowAlive() const;
  void LoopWhile(TDialog* modal);
  void TakeWakeups(bool always);
  bool DispatchQueued();
  void Dispatch(const Message& message);

  TFrameWindow* mainWindow_ = nullptr;
  std::deque<Message> queue_;
  TApplication* previous_ = nullptr;
  int pumpDepth_ = 0;
  bool quit_ = false;
  int stopSignals_ = 0;
  long pumps_ = 0;
  std::chrono::steady_clock::time_point lastWakeupCheck_{};
  LoopWakeup wakeup_;
  EventLoop* previousLoop_ = nullptr;
};

/// Pumps pending window messages of the running application once; does nothing when none runs.
void PumpWaitingMessages();
