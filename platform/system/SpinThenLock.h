#pragma once

#include <mutex>

/// Takes mutex, trying for a few microseconds before the thread sleeps on it: where the holder
/// keeps a lock for microseconds, it lets go sooner than a sleeping thread could be woken (tens
/// of microseconds), so a thread that must not fall behind, such as the run's, only sleeps when
/// the lock stays taken.
std::unique_lock<std::mutex> SpinThenLock(std::mutex& mutex);
