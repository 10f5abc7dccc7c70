#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;
class TApplication;

/// The waits of the Qt front end's message loop: Qt's event loop sleeps until some input has
/// become a message of the layer, the application's wake-up descriptor is readable (a stop
/// signal, another thread's wake-up), the main window is gone, or a turn's time has run out.
class QtEventWait {
 public:
  QtEventWait();
  ~QtEventWait();
  QtEventWait(const QtEventWait&) = delete;
  QtEventWait& operator=(const QtEventWait&) = delete;

  /// Starts a wait of application: its wake-up descriptor ends Qt's waits from now on, and
  /// wake-ups before this call are forgotten.
  void Begin(const TApplication& application);
  /// Sleeps in Qt's event loop until one of the ends above; timeoutMs < 0 sets no time.
  /// beforePass runs before each pass and ends the sleep by answering false (the display has
  /// gone). Answers the number of passes.
  long Sleep(const TApplication& application, const std::function<bool()>& beforePass,
             int timeoutMs = -1);
  /// Without a display only the loop's own wake-ups are left: waits for one of them (or a
  /// message), a few seconds at most.
  static void WithoutDisplay(TApplication& application);

 private:
  std::unique_ptr<QSocketNotifier> wakeNotifier_;
  int wakeDescriptor_ = -1;
  bool woken_ = false;
  std::unique_ptr<QTimer> turnTimer_;
  bool turnOver_ = false;
};

/// Whether application's main window is still there.
bool MainWindowAlive(const TApplication& application);
