#pragma once

/// How GetNumberFormat lays out a number.
struct NumberFormat {
  unsigned NumDigits;         ///< Digits after the decimal separator.
  unsigned LeadingZero;       ///< 1: a value below 1 shows "0" before the separator.
  unsigned Grouping;          ///< Digits per group of the integer part; 0: no grouping.
  const char* lpDecimalSep;   ///< Decimal separator text.
  const char* lpThousandSep;  ///< Group separator text.
  unsigned NegativeOrder;     ///< Layout of negative numbers (kept for completeness; unused).
};

/// Formats value, a printed non-negative decimal number such as "452754.620107", rounding half
/// up to format.NumDigits fraction digits and grouping the integer part. Returns the number of
/// characters written including the terminating NUL, or 0 when value is not a number or the
/// result does not fit capacity (out then holds an empty text when capacity allows).
int GetNumberFormat(const char* value, const NumberFormat& format, char* out, int capacity);

/// The user's numeric locale values as texts.
struct LocaleNumberValues {
  char leadingZero[32];    ///< "1" or "0".
  char grouping[32];       ///< Group sizes such as "3;0" (first group size, then 0 to repeat).
  char negativeOrder[32];  ///< "1".
  char decimalSep[10];     ///< Decimal separator, at most 9 bytes.
  char thousandSep[10];    ///< Group separator, at most 9 bytes.
};

/// Reads the user's numeric locale (LC_ALL, else LC_NUMERIC, else LANG) without touching the
/// process's own locale. The C and POSIX locales (and no setting at all) give ".", "," and
/// "3;0". When the named locale is not installed the same defaults are filled in and the
/// result is false.
bool ReadUserNumberLocale(LocaleNumberValues* values);
