#include "report/LocaleNumberFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The leading unsigned decimal number of a locale value, as "%u" reads it.
void ReadUnsigned(const char* text, unsigned* field) {
  unsigned value = 0;
  if (std::sscanf(text, "%u", &value) == 1) *field = value;
}

void CopySeparator(const char* text, char* field) {
  size_t length = std::strlen(text);
  if (length >= static_cast<size_t>(kSeparatorCapacity)) return;
  std::memcpy(field, text, length + 1);
}

template <class Value>
std::string Print(const char* printfFormat, Value value) {
  char small[32];
  int length = std::snprintf(small, sizeof small, printfFormat, value);
  if (length < 0) return std::string();
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, length);
  // A value too long for the usual buffer is printed whole rather than cut.
  std::vector<char> large(static_cast<size_t>(length) + 1);
  std::snprintf(large.data(), large.size(), printfFormat, value);
  return std::string(large.data(), length);
}

}  // namespace

void LoadLocaleNumberFormat(LocaleNumberFormat& format) {
  LocaleNumberValues values{};
  // An unknown locale still yields the classic values, which serve as well as any.
  ReadUserNumberLocale(&values);
  ReadUnsigned(values.leadingZero, &format.LeadingZero);
  ReadUnsigned(values.grouping, &format.Grouping);
  ReadUnsigned(values.negativeOrder, &format.NegativeOrder);
  CopySeparator(values.decimalSep, format.decimalSep);
  CopySeparator(values.thousandSep, format.thousandSep);
}

std::string FormatPrintedNumber(const LocaleNumberFormat& format, const char* printed,
                                unsigned numDigits) {
  NumberFormat layout{numDigits,          format.LeadingZero,  format.Grouping,
                      format.decimalSep,  format.thousandSep,  format.NegativeOrder};
  // Separators of several characters can make the text longer than the 31 characters of the
  // usual buffer; such a text is given whole rather than cut or dropped.
  size_t capacity = std::strlen(printed) * (kSeparatorCapacity + 1) + numDigits +
                    2 * kSeparatorCapacity + 2;
  std::vector<char> out(capacity);
  if (GetNumberFormat(printed, layout, out.data(), static_cast<int>(out.size())) == 0) {
    return printed;  // not a plain number (such as "inf"): shown as printed
  }
  return out.data();
}

std::string FormatCount(const LocaleNumberFormat& format, uint32_t value) {
  return FormatPrintedNumber(format, Print("%u", static_cast<unsigned>(value)).c_str(), 0);
}

std::string FormatExtended(const LocaleNumberFormat& format, const char* printfFormat,
                           long double value) {
  return FormatPrintedNumber(format, Print(printfFormat, value).c_str(), 0);
}

std::string FormatSeconds(const LocaleNumberFormat& format, float value) {
  return FormatPrintedNumber(format, Print("%1.3f", static_cast<double>(value)).c_str(), 2);
}
