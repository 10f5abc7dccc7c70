#pragma once

class TDialog;
class TWindow;

/// The program's message loop as the windows, the renderers, worker threads and signals see it.
/// The application object implements it; windows and input reach the loop only through it.
class EventLoop {
 public:
  virtual ~EventLoop() = default;

  /// Runs the loop until modal is no longer a window (nullptr: until the main window is gone).
  virtual void Exec(TDialog* modal) = 0;
  /// One turn without waiting, for long work: pending input delivered, queued messages run.
  virtual void Pump() = 0;
  /// One turn of long work that has to wait: blocks until input, a queued message, a Wake or a
  /// stop signal arrives, or timeoutMs pass, then takes the turn as Pump does. Loop thread only.
  virtual void WaitForTurn(int timeoutMs) = 0;
  /// Ends the program's loop: the main window is destroyed at the next turn. Loop thread only.
  virtual void Quit() = 0;
  /// Makes a waiting loop take a turn. Safe from any thread and from a signal handler.
  virtual void Wake() = 0;

  /// Queues a command for a dialog.
  virtual void PostCommand(TDialog* target, int id, int notification) = 0;
  /// Queues a close request for a window from outside the program (window manager, logout).
  virtual void PostCloseRequest(TWindow* target) = 0;
  /// Drops queued messages for a window that is going away.
  virtual void ForgetTarget(TWindow* target) = 0;
};

/// The loop of the running application, or nullptr when none runs.
EventLoop* CurrentEventLoop();
/// Sets the running loop (the application does this while it runs).
void SetCurrentEventLoop(EventLoop* loop);
