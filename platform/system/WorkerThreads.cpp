#include "platform/system/WorkerThreads.h"

#include <pthread.h>
#include <signal.h>

#include <new>
#include <system_error>

WorkerThreads::~WorkerThreads() { JoinAll(); }

bool WorkerThreads::Start(std::function<void()> body) {
  // A new thread inherits the creating thread's signal mask: block for the creation, then put
  // the caller's mask back.
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaddset(&blocked, signal);
  }
  sigset_t previous;
  if (pthread_sigmask(SIG_BLOCK, &blocked, &previous) != 0) return false;
  bool started = true;
  try {
    threads_.emplace_back(std::move(body));
  } catch (const std::system_error&) {
    started = false;
  } catch (const std::bad_alloc&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

void WorkerThreads::JoinAll() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}
