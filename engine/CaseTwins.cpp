#include "engine/CaseTwins.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/system/StringCompare.h"

namespace {

// The hash of a name with A-Z lower-cased, without making the lower-cased copy.
uint64_t LowerCasedHash(const std::string& name) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    hash = (hash ^ byte) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

bool IsFileEntry(const DirectoryEntry& entry) {
  return entry.kind == EntryKind::RegularFile || entry.kind == EntryKind::SymbolicLink;
}

bool IsDirectoryEntry(const DirectoryEntry& entry) { return entry.kind == EntryKind::Directory; }

CaseTwins::CaseTwins(const std::vector<DirectoryEntry>& entries, bool (*counted)(const DirectoryEntry&)) {
  // Two names equal once lower-cased, and not before, hold an upper-case letter between them:
  // most directories have none, and need nothing more.
  const bool anyUpper = std::any_of(entries.begin(), entries.end(), [&](const DirectoryEntry& entry) {
    return counted(entry) && std::any_of(entry.name.begin(), entry.name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  });
  if (!anyUpper) return;
  std::vector<std::pair<uint64_t, uint32_t>> hashes;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (counted(entries[k])) hashes.emplace_back(LowerCasedHash(entries[k].name), static_cast<uint32_t>(k));
  }
  std::sort(hashes.begin(), hashes.end());
  for (size_t first = 0; first < hashes.size();) {
    size_t end = first + 1;
    while (end < hashes.size() && hashes[end].first == hashes[first].first) ++end;
    // Names of one hash: the same name twice, or (rarely) two names that only share the hash.
    for (size_t a = first; a < end; ++a) {
      const std::string lower = LowerCasedAZ(entries[hashes[a].second].name);
      for (size_t b = a + 1; b < end; ++b) {
        if (LowerCasedAZ(entries[hashes[b].second].name) == lower) {
          twins_.push_back(lower);
          break;
        }
      }
    }
    first = end;
  }
  std::sort(twins_.begin(), twins_.end());
  twins_.erase(std::unique(twins_.begin(), twins_.end()), twins_.end());
}

bool CaseTwins::Has(const std::string& lowerName) const {
  return !twins_.empty() && std::binary_search(twins_.begin(), twins_.end(), lowerName);
}
