#pragma once

#include <string>

/// A virtual X display (Xvfb) that accepts only clients with its own authorisation cookie, for
/// tests of what the program does with a display it may not use. Started in the constructor,
/// ended in the destructor; Running() is false when Xvfb or xauth is not installed.
class XvfbServer {
 public:
  /// directory holds the authorisation files.
  explicit XvfbServer(const std::string& directory);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0; }
  /// The server's process id.
  int Pid() const { return pid_; }
  /// The display name, ":N".
  const std::string& Display() const { return display_; }
  /// An authorisation file with the server's cookie.
  const std::string& GoodAuthority() const { return good_; }
  /// An authorisation file with another cookie for the same display.
  const std::string& WrongAuthority() const { return wrong_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string good_;
  std::string wrong_;
};

/// A display name on which no X server listens.
std::string UnusedXDisplay();
