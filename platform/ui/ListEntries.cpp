/*
 * Keeps the texts in order as a row of heap-allocated blocks, with a Fenwick tree over the block
 * sizes that lets Locate turn an entry index into a block and an offset. Insert splits a block
 * that grows too large, and Erase drops one that becomes empty. While a block only grows or
 * shrinks, the tree is adjusted in place; when the row of blocks itself changes it is rebuilt,
 * because its nodes stand for block positions.
 */
#include "platform/ui/ListEntries.h"

#include <cassert>

namespace {
// A block is split when it grows past this size; the halves then hold half of it each.
constexpr size_t kBlockLimit = 512;
}  // namespace

ListEntries::ListEntries() = default;

ListEntries::~ListEntries() { Clear(); }

ListEntries::ListEntries(ListEntries&& other) noexcept
    : blocks_(std::move(other.blocks_)), counts_(std::move(other.counts_)), size_(other.size_) {
  other.blocks_.clear();
  other.counts_.clear();
  // Moving leaves a plain number unchanged, so without this reset other would claim entries for
  // which it has no blocks.
  other.size_ = 0;
}

ListEntries& ListEntries::operator=(ListEntries&& other) noexcept {
  if (this != &other) {
    // The blocks are owned through raw pointers, so the old ones are deleted before the pointers
    // are overwritten.
    Clear();
    blocks_ = std::move(other.blocks_);
    counts_ = std::move(other.counts_);
    size_ = other.size_;
    other.blocks_.clear();
    other.counts_.clear();
    other.size_ = 0;
  }
  return *this;
}

void ListEntries::Clear() {
  for (Block* block : blocks_) delete block;
  blocks_.clear();
  counts_.clear();
  size_ = 0;
}

void ListEntries::RebuildCounts() {
  counts_.assign(blocks_.size() + 1, 0);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    size_t node = b + 1;
    counts_[node] += static_cast<long>(blocks_[b]->texts.size());
    // node & (~node + 1) is the lowest set bit; adding it gives the next node whose range includes
    // this one. Each node hands up its finished sum once, so one pass is enough: node 1 adds to 2,
    // nodes 2 and 3 add to 4.
    size_t parent = node + (node & (~node + 1));
    if (parent < counts_.size()) counts_[parent] += counts_[node];
  }
}

void ListEntries::AddToCount(size_t block, long delta) {
  for (size_t node = block + 1; node < counts_.size(); node += node & (~node + 1)) {
    counts_[node] += delta;
  }
}

size_t ListEntries::CountBefore(size_t block) const {
  long sum = 0;
  // Removing the lowest set bit steps through adjoining ranges: for block 3, node 3 covers block 2
  // and node 2 covers blocks 0 and 1.
  for (size_t node = block; node > 0; node -= node & (~node + 1)) sum += counts_[node];
  return static_cast<size_t>(sum);
}

void ListEntries::Locate(size_t index, size_t* block, size_t* offset) const {
  // Descend the Fenwick tree to the block that holds entry index.
  size_t position = 0;
  size_t remaining = index;
  size_t step = 1;
  while (step * 2 < counts_.size()) step *= 2;
  for (; step > 0; step /= 2) {
    size_t next = position + step;
    // With blocks of 256, 257 and 100 texts, nodes 1 to 3 hold 256, 513 and 100. Index 300 is
    // below 513 but not below 256, which gives block 1, offset 44. An index equal to the total
    // would end past the last block, so Insert handles appending without this search.
    if (next < counts_.size() && static_cast<size_t>(counts_[next]) <= remaining) {
      position = next;
      remaining -= static_cast<size_t>(counts_[next]);
    }
  }
  *block = position;
  *offset = remaining;
}

const std::string& ListEntries::At(size_t index) const {
  assert(index < size_);
  size_t block = 0;
  size_t offset = 0;
  Locate(index, &block, &offset);
  return blocks_[block]->texts[offset];
}

void ListEntries::Insert(size_t index, std::string text) {
  assert(index <= size_);
  if (blocks_.empty()) {
    blocks_.push_back(new Block);
    RebuildCounts();
  }
  size_t block = 0;
  size_t offset = 0;
  if (index == size_) {
    block = blocks_.size() - 1;
    offset = blocks_[block]->texts.size();
  } else {
    Locate(index, &block, &offset);
  }
  std::vector<std::string>& texts = blocks_[block]->texts;
  std::vector<std::string>& paths = blocks_[block]->paths;
  texts.insert(texts.begin() + static_cast<long>(offset), std::move(text));
  // A block's paths stay either empty or as many as its texts, so the new entry gets an empty path
  // here.
  if (!paths.empty()) paths.insert(paths.begin() + static_cast<long>(offset), std::string());
  ++size_;
  if (texts.size() <= kBlockLimit) {
    AddToCount(block, 1);
    return;
  }
  Block* upper = new Block;
  upper->texts.assign(std::make_move_iterator(texts.begin() + kBlockLimit / 2),
                      std::make_move_iterator(texts.end()));
  // The split comes at 513 texts: 256 stay here and 257 go to the upper block.
  texts.resize(kBlockLimit / 2);
  if (!paths.empty()) {
    upper->paths.assign(std::make_move_iterator(paths.begin() + kBlockLimit / 2),
                        std::make_move_iterator(paths.end()));
    paths.resize(kBlockLimit / 2);
  }
  blocks_.insert(blocks_.begin() + static_cast<long>(block) + 1, upper);
  RebuildCounts();
}

void ListEntries::Erase(size_t index) {
  assert(index < size_);
  size_t block = 0;
  size_t offset = 0;
  Locate(index, &block, &offset);
  std::vector<std::string>& texts = blocks_[block]->texts;
  texts.erase(texts.begin() + static_cast<long>(offset));
  std::vector<std::string>& paths = blocks_[block]->paths;
  if (!paths.empty()) paths.erase(paths.begin() + static_cast<long>(offset));
  --size_;
  if (!texts.empty()) {
    AddToCount(block, -1);
    return;
  }
  // An empty block must not stay, since UpperBound calls back() on the texts of the blocks it
  // probes.
  delete blocks_[block];
  blocks_.erase(blocks_.begin() + static_cast<long>(block));
  RebuildCounts();
}

void ListEntries::SetFilePath(size_t index, std::string path) {
  assert(index < size_);
  size_t block = 0;
  size_t offset = 0;
  Locate(index, &block, &offset);
  std::vector<std::string>& paths = blocks_[block]->paths;
  if (paths.empty()) {
    if (path.empty()) return;
    paths.resize(blocks_[block]->texts.size());
  }
  paths[offset] = std::move(path);
}

const std::string& ListEntries::FilePath(size_t index) const {
  static const std::string none;
  assert(index < size_);
  size_t block = 0;
  size_t offset = 0;
  Locate(index, &block, &offset);
  const std::vector<std::string>& paths = blocks_[block]->paths;
  return paths.empty() ? none : paths[offset];
}

size_t ListEntries::UpperBound(const char* text,
                               int (*compare)(const char*, const char*)) const {
  // The first block whose last text sorts after text holds the insertion point.
  size_t low = 0;
  size_t high = blocks_.size();
  while (low < high) {
    size_t middle = (low + high) / 2;
    if (compare(text, blocks_[middle]->texts.back().c_str()) < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (low == blocks_.size()) return size_;
  const std::vector<std::string>& texts = blocks_[low]->texts;
  size_t first = 0;
  size_t last = texts.size();
  while (first < last) {
    size_t middle = (first + last) / 2;
    if (compare(text, texts[middle].c_str()) < 0) {
      last = middle;
    } else {
      // Equal texts also move the search on, so a new entry lands after its equals. The result is
      // meaningful only if the entries are already ordered by compare.
      first = middle + 1;
    }
  }
  return CountBefore(low) + first;
}
