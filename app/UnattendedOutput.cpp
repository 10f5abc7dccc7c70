/*
 * Resolves output paths for unattended runs: one function opens a directory, the other cuts a file
 * path into a directory text that the first accepts and a plain name.
 */
#include "app/UnattendedOutput.h"

#include <sstream>

#include "platform/files/PathWalk.h"
#include "platform/files/WorkingDirectory.h"

namespace {
std::string Why(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::Missing:
      return "no such directory";
    case OpenFailure::NotAllowed:
      return "a link of another user, or something that is not a directory, is on the way";
    default:
      return "it cannot be opened";
  }
}
}  // namespace

Directory OpenOutputDirectory(const std::string& path, std::string* why) {
  OpenFailure failure = OpenFailure::None;
  if (!path.empty() && path.front() == '/') {
    Directory directory = OpenRealDirectory(path, &failure);
    if (directory == nullptr) *why = Why(failure);
    return directory;
  }
  Directory directory = WorkingDirectory();
  if (directory == nullptr) {
    *why = "the working directory cannot be opened";
    return nullptr;
  }
  std::istringstream components(path);
  std::string component;
  while (std::getline(components, component, '/')) {
    // Empty and "." components are skipped, so "a//./b" opens a, then b, and an empty path yields
    // the working directory itself.
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      *why = "a relative path may not go up (\"..\")";
      return nullptr;
    }
    // Each component is opened relative to the handle before it, which the child then replaces.
    directory = OpenChildDirectory(*directory, component.c_str(), &failure);
    if (directory == nullptr) {
      *why = Why(failure);
      return nullptr;
    }
  }
  return directory;
}

bool SplitOutputPath(const std::string& path, std::string* directory, std::string* name) {
  // "out/r.txt" gives "out" and "r.txt", "/r.txt" gives "/", and "r.txt" gives "."; both outputs
  // are set even when the answer is false.
  const size_t slash = path.rfind('/');
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
  *directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return !name->empty() && *name != "." && *name != "..";
}
