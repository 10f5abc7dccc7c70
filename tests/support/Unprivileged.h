#pragma once

#include <sys/types.h>
#include <unistd.h>

/// Within its lifetime the test process acts as the user nobody when it runs as root, so that
/// file permissions hold for it (root may read everything); an unprivileged process stays as it
/// is. Only the effective ids change, so the process can become root again afterwards.
class Unprivileged {
 public:
  Unprivileged() {
    if (geteuid() != 0) return;
    changed_ = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
  }
  ~Unprivileged() {
    if (!changed_) return;
    if (seteuid(0) != 0 || setegid(0) != 0) _exit(125);
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

  /// Whether permissions now hold for the process.
  bool Holds() const { return changed_ || geteuid() != 0; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool changed_ = false;
};
