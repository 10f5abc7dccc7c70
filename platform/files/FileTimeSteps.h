#pragma once

#include <cstdint>

#include "platform/files/FileVersion.h"

struct stat;

/// The wall clock in nanoseconds since the epoch: the clock the kernel takes file times from.
int64_t WallClockNanoseconds();

/// What a status read shows of a file, as a version.
FileVersion VersionOfStatus(const struct stat& status);

/// How close in time two changes of a file on the file system of fd may be and still leave it
/// the same change time: the kernel takes file times from a clock that moves in steps of a few
/// milliseconds, and some file systems keep them even more coarsely (whole seconds, two seconds).
int64_t ChangeTimeStep(int fd);

/// Whether a file whose status showed change time changedNs, looked at from startedNs on, may
/// have been changed since without its change time moving: the change it showed was within a
/// step of the look (the "racy" case). Only a status older than that proves a later change would
/// show. stepNs: ChangeTimeStep of its file system.
bool ChangeMayHideLater(int64_t changedNs, int64_t startedNs, int64_t stepNs);
