#pragma once

#include <cstdlib>

// Tests steer the program through a few environment variables: failing file operations, scripted
// window input for pictures, races at chosen steps. Such seams exist only in builds configured
// with the CMake option KORVELIN_TEST_HOOKS (the test scripts turn it on); a build made the
// ordinary way, and so every installed or packaged program, does not read them at all.

#if defined(KORVELIN_TEST_HOOKS)
/// Whether this build reads the test variables.
inline constexpr bool kTestHooksBuilt = true;
#else
/// Whether this build reads the test variables.
inline constexpr bool kTestHooksBuilt = false;
#endif

/// The value of the test variable name, or nullptr when it is not set or this build has no test
/// hooks.
inline const char* TestHookSetting(const char* name) {
  if constexpr (kTestHooksBuilt) {
    return std::getenv(name);
  } else {
    (void)name;
    return nullptr;
  }
}
