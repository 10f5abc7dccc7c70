#pragma once

#include <cstdint>
#include <string>

#include "platform/system/NumberFormat.h"

/// Capacity of a separator text of the locale record: at most 9 characters and a terminator.
inline constexpr int kSeparatorCapacity = 10;

/// The number format record of the end of a run: the layout values of the user's numeric locale
/// and the two separator texts that the layout refers to. `NumDigits` is set by each formatter for
/// its own call.
struct LocaleNumberFormat {
  unsigned NumDigits = 0;
  unsigned LeadingZero = 1;
  unsigned Grouping = 3;
  char decimalSep[kSeparatorCapacity] = ".";
  char thousandSep[kSeparatorCapacity] = ",";
  unsigned NegativeOrder = 1;
};

/// Fills the record from the user's numeric locale (LC_ALL, LC_NUMERIC, LANG) without touching
/// the process's own locale. A value that cannot be read leaves its field as it was.
void LoadLocaleNumberFormat(LocaleNumberFormat& format);

/// Formats a printed non-negative decimal number with the record and numDigits fraction digits:
/// rounded half up, the integer part grouped, a zero before the separator of a value below 1
/// only when `LeadingZero` is 1.
std::string FormatPrintedNumber(const LocaleNumberFormat& format, const char* printed,
                                unsigned numDigits);

/// A count: printed as an unsigned decimal number, formatted without fraction digits.
std::string FormatCount(const LocaleNumberFormat& format, uint32_t value);

/// An extended-precision value printed with printfFormat ("%0.Lf" or "%Lf"), formatted without
/// fraction digits.
std::string FormatExtended(const LocaleNumberFormat& format, const char* printfFormat,
                           long double value);

/// Seconds: widened to double and printed with three decimals, formatted with two.
std::string FormatSeconds(const LocaleNumberFormat& format, float value);
