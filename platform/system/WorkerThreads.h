#pragma once

#include <functional>
#include <thread>
#include <vector>

/// Threads that do work for the main thread and never take a signal: SIGTERM, SIGINT and SIGHUP
/// (and the other signals a terminal or a service manager sends) stay blocked in them, so they
/// reach the thread that waits for them.
class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  /// Starts one more thread running body with those signals blocked; false when the system
  /// cannot create it.
  bool Start(std::function<void()> body);
  /// How many threads were started.
  size_t Count() const { return threads_.size(); }
  /// Waits for every thread to end (their bodies must return by themselves).
  void JoinAll();

 private:
  std::vector<std::thread> threads_;
};
