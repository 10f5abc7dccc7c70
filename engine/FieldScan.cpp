/*
 * Turns the text of a stored line into values by chained steps that share one cursor, a count of
 * conversions and a failure flag. ScanNumber does the work for the decimal and hexadecimal steps
 * and for LeadingNumber. It moves the cursor only on success, so after a failed number the cursor
 * still stands before it.
 */
#include "engine/FieldScan.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads an optional sign and digits of base 10 or 16 at text, as strtoul does, modulo 2^32.
bool ScanNumber(const char*& text, int base, uint32_t* value) {
  const char* p = text;
  while (IsWhiteSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // The prefix is taken only when a hex digit follows: "0x1F" gives 31, while "0xg" gives 0 and
  // stops at the x.
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;
  uint32_t result = 0;
  const char* digits = p;
  for (;; ++p) {
    const int digit = base == 16 ? HexDigitValue(*p) : (IsDigit(*p) ? *p - '0' : -1);
    if (digit < 0) break;
    // Unsigned arithmetic wraps, so 4294967297 is kept as 1; a minus sign is applied afterwards,
    // making "-1" 4294967295.
    result = result * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  if (p == digits) return false;
  *value = negative ? 0u - result : result;
  text = p;
  return true;
}

}  // namespace

FieldScan& FieldScan::Decimal(uint32_t* value) {
  if (failed_) return *this;
  if (ScanNumber(next_, 10, value)) {
    ++converted_;
  } else {
    failed_ = true;
  }
  return *this;
}

FieldScan& FieldScan::Decimal(int* value) {
  uint32_t bits = 0;
  const int before = converted_;
  Decimal(&bits);
  // The count tells success from failure, so a failed step leaves *value untouched.
  if (converted_ != before) *value = static_cast<int>(bits);
  return *this;
}

FieldScan& FieldScan::Hex(uint32_t* value) {
  if (failed_) return *this;
  if (ScanNumber(next_, 16, value)) {
    ++converted_;
  } else {
    failed_ = true;
  }
  return *this;
}

FieldScan& FieldScan::Character(char* value) {
  if (failed_) return *this;
  if (*next_ == '\0') {
    failed_ = true;
    return *this;
  }
  *value = *next_++;
  ++converted_;
  return *this;
}

FieldScan& FieldScan::Literal(char expected) {
  if (failed_) return *this;
  if (*next_ == expected) {
    ++next_;
  } else {
    failed_ = true;
  }
  return *this;
}

FieldScan& FieldScan::Space() {
  if (failed_) return *this;
  while (IsWhiteSpace(*next_)) ++next_;
  return *this;
}

uint32_t LeadingNumber(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  uint32_t value = 0;
  // Checked first because ScanNumber also skips line ends: in "\n12" it would take 12 from the
  // next line.
  if (*line == '+' || *line == '-' ? IsDigit(line[1]) : IsDigit(*line)) ScanNumber(line, 10, &value);
  return value;
}
