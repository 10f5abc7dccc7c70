#pragma once

#include <string>

/// Puts content into the file name (a plain name) in the real directory in one step: written to
/// a new temporary beside it (created exclusively, never through a link), synced, given mode
/// 0644 and renamed over name, which replaces a symbolic link or any other file there rather than
/// following it. A reader sees the old file or the whole new one, never a part. False when the
/// directory cannot be opened or a step fails; the temporary is then removed.
bool ReplaceFileInDirectory(const std::string& directory, const std::string& name,
                            const std::string& content);

/// The same in the directory open on directoryFd, the new file given mode.
bool ReplaceFileAt(int directoryFd, const std::string& name, const std::string& content,
                   unsigned mode);

/// A file put in place in one step, written piece by piece: Begin makes the temporary beside
/// name (as above), Write adds to it, Commit gives it its mode, syncs it and renames it over
/// name. Abandoned (the temporary removed) unless committed.
class ReplacementAt {
 public:
  ReplacementAt() = default;
  ~ReplacementAt();
  ReplacementAt(const ReplacementAt&) = delete;
  ReplacementAt& operator=(const ReplacementAt&) = delete;

  bool Begin(int directoryFd, const std::string& name);
  /// False once any write has failed.
  bool Write(const std::string& content);
  bool Commit(unsigned mode);
  void Abandon();
  bool Active() const { return fd_ >= 0; }

 private:
  int directory_ = -1;
  int fd_ = -1;
  bool failed_ = false;
  std::string name_;
  std::string temporary_;
};
