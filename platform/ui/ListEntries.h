#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The entries of a list box or drop-down list: an indexed sequence of texts in which insertion
/// and deletion at any index, lookup by index and sorted insertion cost O(log n) (plus a block of
/// at most a few hundred moves), so that a list of a million entries used as a queue stays fast.
class ListEntries {
 public:
  ListEntries();
  ~ListEntries();
  ListEntries(const ListEntries&) = delete;
  ListEntries& operator=(const ListEntries&) = delete;
  ListEntries(ListEntries&& other) noexcept;
  ListEntries& operator=(ListEntries&& other) noexcept;

  /// Number of entries.
  size_t Size() const { return size_; }
  /// Text of entry index; index must be below Size().
  const std::string& At(size_t index) const;
  /// Inserts text so that it becomes entry index (index at most Size()).
  void Insert(size_t index, std::string text);
  /// Removes entry index.
  void Erase(size_t index);
  /// Removes every entry.
  void Clear();
  /// Records the file system path of what entry index is about (empty: none). Lists that record
  /// none pay nothing for it.
  void SetFilePath(size_t index, std::string path);
  /// The file system path recorded for entry index, or an empty text.
  const std::string& FilePath(size_t index) const;
  /// Index at which text is inserted to keep the order `less` (after every entry not greater).
  /// Index at which text is inserted to keep the order of compare (after every entry that
  /// compares equal).
  size_t UpperBound(const char* text, int (*compare)(const char*, const char*)) const;

 private:
  struct Block {
    std::vector<std::string> texts;
    std::vector<std::string> paths;  // empty, or one per text
  };
  void Locate(size_t index, size_t* block, size_t* offset) const;
  void RebuildCounts();
  void AddToCount(size_t block, long delta);
  size_t CountBefore(size_t block) const;

  std::vector<Block*> blocks_;
  std::vector<long> counts_;  // Fenwick tree over the sizes of the blocks
  size_t size_ = 0;
};

