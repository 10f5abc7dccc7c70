#include "platform/files/FailureInjection.h"

#include <errno.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/system/TestHooks.h"

namespace {

// The errors a failure can be given: a disk error, a full disk, a file system that cannot do what
// was asked.
struct KnownError {
  const char* name;
  int error;
};
constexpr KnownError kKnownErrors[] = {{"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EOPNOTSUPP", EOPNOTSUPP}};

// Indexed by the value of FileOperation, so both lists must keep the same order.
constexpr const char* kOperationNames[] = {"create", "write", "sync", "close", "rename"};
constexpr int kOperationCount = sizeof kOperationNames / sizeof kOperationNames[0];

struct Injection {
  int operation = -1;  // index into kOperationNames; -1: nothing is injected
  long call = 0;
  int error = EIO;
};

Injection ReadInjection() {
  Injection injection;
  const char* setting = TestHookSetting("KORVELIN_FAIL_IO");
  if (setting == nullptr) return injection;
  char name[16] = "";
  long call = 0;
  char error[16] = "EIO";
  if (std::sscanf(setting, "%15[a-z]:%ld:%15[A-Z]", name, &call, error) < 2 || call < 1) return injection;
  for (int k = 0; k < kOperationCount; ++k) {
    if (std::strcmp(name, kOperationNames[k]) == 0) injection.operation = k;
  }
  injection.call = call;
  for (const KnownError& known : kKnownErrors) {
    if (std::strcmp(error, known.name) == 0) injection.error = known.error;
  }
  return injection;
}

// The setting, read at the first call; the calls of every operation are counted across the
// process's threads (check files are written on threads of their own).
std::atomic<bool> loaded{false};
std::mutex loading;
Injection injection;
std::atomic<long> calls[kOperationCount];

}  // namespace

void ReloadFailureInjection() {
  injection = ReadInjection();
  for (std::atomic<long>& count : calls) count.store(0);
  loaded.store(true, std::memory_order_release);
}

bool InjectedFailure(FileOperation operation) {
  if (!loaded.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(loading);
    if (!loaded.load(std::memory_order_relaxed)) ReloadFailureInjection();
  }
  if (injection.operation < 0) return false;
  const int index = static_cast<int>(operation);
  if (calls[index].fetch_add(1) + 1 != injection.call || index != injection.operation) return false;
  const char* errorName = "EIO";
  for (const KnownError& known : kKnownErrors) {
    if (known.error == injection.error) errorName = known.name;
  }
  std::fprintf(stderr, "korvelin: injected %s failure of %s call %ld\n", errorName, kOperationNames[index],
               injection.call);
  errno = injection.error;
  return true;
}
