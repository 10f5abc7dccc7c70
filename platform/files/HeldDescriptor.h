/*
 * Ties an open descriptor to the lifetime of an object, with -1 standing for none.
 */
#pragma once

/// A descriptor closed by its holder; movable, not copyable.
class HeldDescriptor {
 public:
  HeldDescriptor() = default;
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  ~HeldDescriptor() { Close(); }
  HeldDescriptor(HeldDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldDescriptor& operator=(HeldDescriptor&& other) noexcept;
  HeldDescriptor(const HeldDescriptor&) = delete;
  HeldDescriptor& operator=(const HeldDescriptor&) = delete;
  // Only lends the descriptor: the holder still closes it, so callers must not.
  int Get() const { return fd_; }
  void Close();

 private:
  int fd_ = -1;
};
