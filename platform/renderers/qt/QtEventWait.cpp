/*
 * Blocks the message loop inside Qt's event processing until it has something to do. Begin ties a
 * notifier to the application's wake-up descriptor and clears the wake flag. Sleep then runs
 * passes, while the notifier and timer callbacks only set flags that its loop tests. Begin has to
 * precede each Sleep, or an earlier wake-up ends it at once.
 */
#include "platform/renderers/qt/QtEventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include "platform/ui/Application.h"
#include "platform/ui/FrameWindow.h"

QtEventWait::QtEventWait() = default;
QtEventWait::~QtEventWait() = default;

bool MainWindowAlive(const TApplication& application) {
  TFrameWindow* main = application.GetMainWindow();
  return main != nullptr && main->IsWindow();
}

void QtEventWait::Begin(const TApplication& application) {
  if (application.WakeDescriptor() != wakeDescriptor_) {
    wakeNotifier_.reset();
    wakeDescriptor_ = application.WakeDescriptor();
    if (wakeDescriptor_ >= 0) {
      wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeDescriptor_, QSocketNotifier::Read);
      QObject::connect(wakeNotifier_.get(), &QSocketNotifier::activated, [this] { woken_ = true; });
    }
  }
  woken_ = false;
}

long QtEventWait::Sleep(const TApplication& application, const std::function<bool()>& beforePass,
                        int timeoutMs) {
  turnOver_ = false;
  if (timeoutMs >= 0) {
    if (turnTimer_ == nullptr) {
      turnTimer_ = std::make_unique<QTimer>();
      turnTimer_->setSingleShot(true);
      turnTimer_->setTimerType(Qt::PreciseTimer);
      QObject::connect(turnTimer_.get(), &QTimer::timeout, [this] { turnOver_ = true; });
    }
    turnTimer_->start(timeoutMs);
  }
  long passes = 0;
  // Tested before the first pass too, so a message already queued answers 0 without blocking.
  while (application.PendingMessages() == 0 && MainWindowAlive(application) && !woken_ && !turnOver_) {
    if (beforePass && !beforePass()) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ++passes;
  }
  // Left running after an early wake-up, the timer could cut a later untimed sleep short.
  if (turnTimer_ != nullptr) turnTimer_->stop();
  turnOver_ = false;
  return passes;
}

void QtEventWait::WithoutDisplay(TApplication& application) {
  // The signal that told of the lost display is one of the loop's wake-ups.
  for (int turn = 0; turn < 50 && application.PendingMessages() == 0; ++turn) {
    // Without a descriptor one 20 ms pause keeps a looping caller from spinning; otherwise 50
    // turns of 100 ms make 5 seconds at most.
    if (application.WakeDescriptor() < 0) {
      usleep(20000);
      return;
    }
    if (application.WaitForWakeup(100)) return;
  }
}
