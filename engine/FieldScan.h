#pragma once

#include <cstdint>

/// Reads the numbers of a stored line the way the program's 32-bit C conversions did: white
/// space skipped before a number, an optional sign, and every number taken modulo 2^32. Each step
/// after the first failed one does nothing, so the count of conversions tells how far a
/// pattern matched.
class FieldScan {
 public:
  /// Starts at the first character of text.
  explicit FieldScan(const char* text) : next_(text) {}

  /// A decimal number ("%lu" or "%d"); a value that does not fit is kept modulo 2^32.
  FieldScan& Decimal(uint32_t* value);
  /// A decimal number read into an int, as "%d" does on a 32-bit machine.
  FieldScan& Decimal(int* value);
  /// A hexadecimal number ("%lx"), an optional 0x or 0X prefix allowed.
  FieldScan& Hex(uint32_t* value);
  /// Any one character ("%c").
  FieldScan& Character(char* value);
  /// One literal character that must come next.
  FieldScan& Literal(char expected);
  /// Any amount of white space, also none (a blank in a pattern).
  FieldScan& Space();

  /// Number of values converted so far.
  int Converted() const { return converted_; }
  /// The first character not yet read.
  const char* Next() const { return next_; }

 private:
  const char* next_;
  int converted_ = 0;
  bool failed_ = false;
};

/// The leading decimal number of a head or count line: blanks and tabs skipped, then an optional
/// sign and digits taken modulo 2^32; 0 when there are no digits.
uint32_t LeadingNumber(const char* line);
