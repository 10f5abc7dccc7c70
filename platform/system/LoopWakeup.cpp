/*
 * Bundles an event counter and a signal descriptor into one epoll descriptor, so that a loop can
 * wait for both at once. PrepareProcessSignals must block the stop signals first, or they take
 * their normal effect instead of staying pending for the signal descriptor. Wake adds to the
 * counter, Wait only looks, and Drain empties both; until then the descriptor stays readable,
 * because the watch is level-triggered.
 */
#include "platform/system/LoopWakeup.h"

#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>

namespace {
// Shared by the blocking mask and the signal descriptor, which must name the same signals: one
// that is read but not blocked would still be delivered normally.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

void Watch(int poll, int descriptor) {
  if (poll < 0 || descriptor < 0) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = descriptor;
  epoll_ctl(poll, EPOLL_CTL_ADD, descriptor, &event);
}
}  // namespace

void PrepareProcessSignals() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

LoopWakeup::LoopWakeup() {
  poll_ = epoll_create1(EPOLL_CLOEXEC);
  event_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const sigset_t set = StopSignals();
  signals_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  Watch(poll_, event_);
  Watch(poll_, signals_);
}

LoopWakeup::~LoopWakeup() {
  for (int descriptor : {poll_, event_, signals_}) {
    if (descriptor >= 0) close(descriptor);
  }
}

void LoopWakeup::Wake() {
  if (event_ < 0) return;
  const uint64_t one = 1;
  // A full counter already wakes the loop; nothing else can go wrong here.
  [[maybe_unused]] ssize_t written = write(event_, &one, sizeof one);
}

bool LoopWakeup::Wait(int timeoutMs) const {
  if (poll_ < 0) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return false;
  }
  pollfd ready{poll_, POLLIN, 0};
  return poll(&ready, 1, timeoutMs) > 0;
}

ReceivedSignals LoopWakeup::Drain() {
  ReceivedSignals received;
  if (event_ >= 0) {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t read_ = read(event_, &count, sizeof count);
  }
  if (signals_ < 0) return received;
  signalfd_siginfo info{};
  // Each read takes one pending signal; the descriptor is non-blocking, so the loop ends when none
  // is left.
  while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    ++received.count;
    received.signal = static_cast<int>(info.ssi_signo);
  }
  return received;
}

void RaiseSignal(int signal) { kill(getpid(), signal); }
