#pragma once

/// Takes every entry of the result lists as it is added, the entries a full list refuses
/// included: the findings of an unattended run for its summary and its findings file.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  /// category is a ResultCategory; realPath is the file system name of what the entry is about,
  /// or nullptr when none is known.
  virtual void Add(int category, const char* text, const char* realPath) = 0;
};
