#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/DirectoryHandle.h"

/// The paths still to be checked in a run, in the order they are taken: the dialog keeps them
/// in its path list, sorted, so that each directory comes directly before the tree below it.
class PathQueue {
 public:
  virtual ~PathQueue() = default;

  /// Number of paths waiting.
  virtual size_t Count() const = 0;
  /// The path index places after the next one (0 is the next), without taking it.
  virtual std::string PathAt(size_t index) const = 0;
  /// Takes the next path out of the queue into *path. False when that path cannot be checked
  /// (told in the Errors list); it is gone from the queue all the same.
  virtual bool TakeNext(std::string* path) = 0;
  /// Inserts the subdirectories of path, the one just taken, from listed, the listing of its
  /// directory the run made through directory (null when the run did not reach it), so that the
  /// directory is not listed again: in their listed order, each where the queue's order puts it,
  /// so that they are taken before every path that does not begin with path. A failed insertion
  /// goes to the Errors list and ends the insertion.
  virtual void Expand(const char* path, const Directory& directory, const DirectoryListing& listed) = 0;
};
