/*
 * Creates a uniquely named directory, gives tests file access by paths relative to it, and deletes
 * the tree at the end; path_ stays empty if creation failed, and the destructor then does nothing.
 */
#include "tests/support/TemporaryDirectory.h"

#include <cstdlib>
#include <system_error>

#include "tests/support/FileBytes.h"

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvelin-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer.
  char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  if (!path_.empty()) {
    // Give back write permission that a test may have taken away, so that removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      // Permission is added before increment descends into the directory. Links are skipped
      // because permissions would follow them and change the target.
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }
}

std::filesystem::path TemporaryDirectory::WriteFile(const std::string& relative,
                                                    const std::string& content) const {
  std::filesystem::path file = path_ / relative;
  WriteBytes(file, content);
  return file;
}

std::string TemporaryDirectory::ReadFile(const std::string& relative) const {
  return ReadBytes(path_ / relative);
}

bool TemporaryDirectory::Exists(const std::string& relative) const {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / relative, ignored));
}
