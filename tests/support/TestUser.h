#pragma once

#include <sys/types.h>

#include <filesystem>

/// An unprivileged user of its own for tests that run as root over trees another user owns and
/// changes: made with useradd on first use (no home, no login), kept for later runs.
struct TestUser {
  uid_t uid = 0;
  gid_t gid = 0;
};

/// The test user; false when it cannot be made (the tests then skip).
bool GetTestUser(TestUser* user);

/// Gives path (not followed when a link) to user.
bool GiveTo(const std::filesystem::path& path, const TestUser& user);

/// Runs body in a child process acting as user (real and effective ids) and waits for it; true
/// when the child ended with exit code 0. body's answer is the child's exit code.
bool RunAs(const TestUser& user, int (*body)(void*), void* context);
