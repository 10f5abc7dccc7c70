#pragma once

/// Compares two texts byte by byte as unsigned values, with A-Z taken as a-z; <0, 0 or >0.
int lstrcmpiA(const char* a, const char* b);

/// Case-sensitive comparison in the same order as lstrcmpiA: texts that lstrcmpiA calls equal
/// are ordered by plain unsigned byte comparison, so they only compare equal when identical.
int lstrcmpA(const char* a, const char* b);

/// Turns the letters A-Z of text into a-z in place; every other byte stays as it is.
void LowerCaseAZ(char* text);
