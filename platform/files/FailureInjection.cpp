#include "platform/files/FailureInjection.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/TestHooks.h"

namespace {

// The errors a failure can be given: a disk error, a full disk, a file system that cannot do what
// was asked.
struct KnownError {
  const char* name;
  int error;
};
constexpr KnownError kKnownErrors[] = {{"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EOPNOTSUPP", EOPNOTSUPP}};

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
  if (++injection.calls[index] != injection.call || index != injection.operation) return false;
  const char* errorName = "EIO";
  for (const KnownError& known : kKnownErrors) {
    if (known.error == injection.error) errorName = known.name;
  }
  std::fprintf(stderr, "korvelin: injected %s failure of %s call %ld\n", errorName, kOperationNames[index],
               injection.call);
  errno = injection.error;
  return true;
}
