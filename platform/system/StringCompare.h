#pragma once

#include <string>
#include <string_view>

/// Compares two texts byte by byte as unsigned values, with A-Z taken as a-z; <0, 0 or >0.
int lstrcmpiA(const char* a, const char* b);

/// Case-sensitive comparison in the same order as lstrcmpiA: texts that lstrcmpiA calls equal
/// are ordered by plain unsigned byte comparison, so they only compare equal when identical.
int lstrcmpA(const char* a, const char* b);

/// Whether two texts of the given lengths are equal with A-Z taken as a-z, as lstrcmpiA would
/// find them equal.
bool EqualIgnoringCaseAZ(std::string_view a, std::string_view b);

/// Turns the letters A-Z of text into a-z in place; every other byte stays as it is.
void LowerCaseAZ(char* text);
/// A copy of text with A-Z turned into a-z.
std::string LowerCasedAZ(std::string text);
