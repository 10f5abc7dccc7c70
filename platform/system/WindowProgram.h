#pragma once

/// Replaces this process by the window front end, a separate program that the package
/// korvelin-window installs, with the same arguments, environment and working directory. It is
/// looked for beside this program (a build directory) and at its installed place relative to
/// this program's directory. Returns only when there is no such program or it cannot be
/// started; the caller then goes on without a window.
void StartWindowProgram(char* argv[]);
