/*
 * Provides an unprivileged account and runs callbacks under it in a forked child, so the calling
 * process keeps its root ids. The account is looked up by name and created only when missing.
 */
#include "tests/support/TestUser.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {
constexpr char kUserName[] = "korvelin-ann";
}  // namespace

bool GetTestUser(TestUser* user) {
  if (geteuid() != 0) return false;
  // Test processes run at once: one of them makes the user, the others wait for it.
  const int guard = open("/tmp/korvelin-test-user.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard >= 0) flock(guard, LOCK_EX);
  const passwd* entry = getpwnam(kUserName);
  if (entry == nullptr) {
    std::system("useradd --system --no-create-home --user-group --shell /usr/sbin/nologin korvelin-ann "
                ">/dev/null 2>&1");
    // This second lookup, not the exit status of useradd, decides whether the user exists.
    entry = getpwnam(kUserName);
  }
  if (guard >= 0) close(guard);
  if (entry == nullptr) return false;
  user->uid = entry->pw_uid;
  user->gid = entry->pw_gid;
  return true;
}

bool GiveTo(const std::filesystem::path& path, const TestUser& user) {
  return lchown(path.c_str(), user.uid, user.gid) == 0;
}

bool RunAs(const TestUser& user, int (*body)(void*), void* context) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Groups go first and the uid last, since a process that has given up root may no longer
    // change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
    _exit(body(context));
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child ended by a signal counts as failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
