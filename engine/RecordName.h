#pragma once

#include <cstddef>
#include <string>

/// The name of a record: at most kNameCapacity - 1 characters, held in as little memory as the
/// name needs (a short one inside the record), so that a directory of a million files costs what
/// its names are, not a fixed buffer per name. Reads as a C string wherever one is wanted.
class RecordName {
 public:
  RecordName() = default;
  RecordName(const char* text) : text_(text) {}  // NOLINT: a name is written like a string
  RecordName(const std::string& text) : text_(text) {}  // NOLINT

  operator const char*() const { return text_.c_str(); }  // NOLINT: read like the C string it was
  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  /// Blanks the name: the record is left out.
  void Clear() { text_.clear(); }
  void Assign(const char* text, size_t length) { text_.assign(text, length); }
  bool operator==(const RecordName&) const = default;
  friend std::string operator+(const std::string& left, const RecordName& right) { return left + right.text_; }

 private:
  std::string text_;
};
