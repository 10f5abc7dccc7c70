#pragma once

#include <string>
#include <unordered_set>

#include "core/MainDialogState.h"
#include "engine/PathQueue.h"

/// The engine's path queue over the dialog's sorted `PathList`: taken from entry 0 into
/// `BrowsePath`; expansions listed through `DirectoryList` and put in by the list's sorted
/// insertion, with its limits.
class DialogPathQueue : public PathQueue {
 public:
  explicit DialogPathQueue(MainDialogState& dialog) : dialog_(dialog) {}

  size_t Count() const override;
  std::string PathAt(size_t index) const override;
  bool TakeNext(std::string* path) override;
  void Expand(const char* path, const Directory& directory, const DirectoryListing& listed) override;

 private:
  MainDialogState& dialog_;
  // The subdirectories whose names cannot be stored, told in the Errors list this run.
  std::unordered_set<std::string> unstorableTold_;
};
