#pragma once

#include <sys/types.h>

#include <string>

/// A D-Bus session bus of our own, for the length of one test. With a runtime directory the
/// bus, and every service it starts on demand (the accessibility bus, its registry), keep their
/// sockets and files there, and the destructor ends those services as well as the bus.
class PrivateBus {
 public:
  explicit PrivateBus(const std::string& runtimeDirectory = "");
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  /// The bus's address; empty when dbus-daemon could not be started.
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
  std::string runtimeDirectory_;
};
