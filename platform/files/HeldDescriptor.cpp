/*
 * Hands a descriptor from holder to holder, leaving -1 behind so it is closed once.
 */
#include "platform/files/HeldDescriptor.h"

#include <unistd.h>

HeldDescriptor& HeldDescriptor::operator=(HeldDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void HeldDescriptor::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}
