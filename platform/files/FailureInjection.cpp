/*
 * Makes one chosen call of a file operation fail on request. The setting is parsed into a shared
 * Injection on the first question or on an explicit reload, and InjectedFailure then counts calls
 * per operation against it. The shared state has no lock.
 */
#include "platform/files/FailureInjection.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/TestHooks.h"

namespace {

// Indexed by the value of FileOperation, so both lists must keep the same order.
constexpr const char* kOperationNames[] = {"create", "write", "sync", "close", "rename"};
constexpr int kOperationCount = sizeof kOperationNames / sizeof kOperationNames[0];

struct Injection {
  int operation = -1;  // index into kOperationNames; -1: nothing is injected
  long call = 0;
  int error = EIO;
  long calls[kOperationCount] = {};
};

Injection ReadInjection() {
  Injection injection;
  const char* setting = TestHookSetting("KORVELIN_FAIL_IO");
  if (setting == nullptr) return injection;
  char name[16] = "";
  long call = 0;
  char error[16] = "EIO";
  // The error part may be left out: "write:3" converts two fields and keeps EIO.
  if (std::sscanf(setting, "%15[a-z]:%ld:%15[A-Z]", name, &call, error) < 2 || call < 1) return injection;
  for (int k = 0; k < kOperationCount; ++k) {
    if (std::strcmp(name, kOperationNames[k]) == 0) injection.operation = k;
  }
  injection.call = call;
  injection.error = std::strcmp(error, "ENOSPC") == 0 ? ENOSPC : EIO;
  return injection;
}

bool loaded = false;
Injection injection;

}  // namespace

void ReloadFailureInjection() {
  injection = ReadInjection();
  loaded = true;
}

bool InjectedFailure(FileOperation operation) {
  if (!loaded) ReloadFailureInjection();
  if (injection.operation < 0) return false;
  const int index = static_cast<int>(operation);
  // With "write:3:EIO" the count of writes runs 1, 2, 3 and only the third matches; a fourth gives
  // 4 and passes.
  if (++injection.calls[index] != injection.call || index != injection.operation) return false;
  std::fprintf(stderr, "korvelin: injected %s failure of %s call %ld\n",
               injection.error == ENOSPC ? "ENOSPC" : "EIO", kOperationNames[index], injection.call);
  errno = injection.error;
  return true;
}
