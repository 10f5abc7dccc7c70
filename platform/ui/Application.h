#pragma once

#include <cstddef>
#include <deque>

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

/// The application object: creates the main window through its hook and owns the message loop.
class TApplication {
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

  /// Queues a command for a dialog.
  void PostCommand(TDialog* target, int id, int notification);
  /// Queues a close request for a window from outside the program (window manager, logout).
  void PostCloseRequest(TWindow* target);
  /// Delivers pending input and dispatches every queued message, without waiting.
  void PumpWaitingMessages();
  /// Runs the loop until the dialog is no longer a window (or the main window is gone).
  void RunModalLoop(TDialog& dialog);
  /// Drops queued messages for a window that is going away.
  void ForgetTarget(TWindow* target);
  /// How many PumpWaitingMessages calls are running (above 0 inside long work).
  int PumpDepth() const { return pumpDepth_; }
  /// Number of messages waiting in the queue.
  size_t PendingMessages() const { return queue_.size(); }

  /// The running application, or nullptr.
  static TApplication* Current();

 private:
  bool MainWindowAlive() const;
  void LoopWhile(TDialog* modal);
  bool DispatchQueued();
  void Dispatch(const Message& message);

  TFrameWindow* mainWindow_ = nullptr;
  std::deque<Message> queue_;
  TApplication* previous_ = nullptr;
  int pumpDepth_ = 0;
};

/// Pumps pending window messages of the running application once; does nothing when none runs.
void PumpWaitingMessages();
