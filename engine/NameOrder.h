#pragma once

/// The order of two names: byte by byte as unsigned values, a proper prefix first; no locale
/// rule applies. Returns -1, 0 or +1.
int NameOrder(const char* a, const char* b);
