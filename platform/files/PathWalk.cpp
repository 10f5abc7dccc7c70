/*
 * Opens directories component by component, each from the descriptor of the one before, so that no
 * path is handed to the kernel whole and every link on the way is met and judged here. Texts are
 * first cut into steps; the walk consumes them from the front while a stack of open descriptors
 * records where it stands. Real paths start at the root as written, while drive-form paths put
 * their drive's mount point in front and let the names below it match without regard to case.
 * Functions for a file's parent split off the last name and open the rest. Outcomes are reported
 * through an optional failure value.
 */
#include "platform/files/PathWalk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>

#include "platform/files/InstalledDrives.h"
#include "platform/files/WorkingDirectory.h"
#include "platform/system/StringCompare.h"

namespace {

// O_NOFOLLOW makes the open of a link fail instead of passing through it, which is what hands
// links to the ownership check in Walk. O_DIRECTORY turns away plain files, and O_CLOEXEC keeps
// the descriptors from programs started meanwhile.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
// As many links as the kernel itself follows on one path.
constexpr int kMostLinksFollowed = 40;

// A backslash passes, being an ordinary character in a name on disk; in drive-form text it has
// already been used up as the separator.
bool IsPlainComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Opening a link with O_NOFOLLOW and O_DIRECTORY can give ELOOP or ENOTDIR, and a plain file gives
// ENOTDIR, so both count as something that may not be entered rather than as a missing name.
OpenFailure FailureOf(int error) {
  if (error == ENOENT) return OpenFailure::Missing;
  if (error == ELOOP || error == ENOTDIR) return OpenFailure::NotAllowed;
  return OpenFailure::Failed;
}

void Tell(OpenFailure* failure, OpenFailure value) {
  if (failure != nullptr) *failure = value;
}

// One name on the way to a directory; anyCase lets a name written in drive form stand for the
// one entry that equals it without regard to A-Z case.
struct Step {
  std::string name;
  bool anyCase = false;
};

// How the names of a text are taken, and where they go among the steps still to walk.
enum class NameCase { AsWritten, AnyCase };
enum class Place { First, Last };

// Empty names are dropped, so leading, doubled and trailing separators do not matter: "/usr//lib/"
// gives "usr" and "lib". Place::First puts the names before the remaining steps in their own
// order: with "x" still to walk, a link to "a/b" leaves a, b, x.
void PushSteps(std::deque<Step>* steps, const std::string& text, char separator, NameCase nameCase, Place place) {
  const bool anyCase = nameCase == NameCase::AnyCase;
  std::vector<Step> parsed;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parsed.push_back(Step{text.substr(start, end - start), anyCase});
    start = end + 1;
  }
  if (place == Place::First) {
    steps->insert(steps->begin(), parsed.begin(), parsed.end());
  } else {
    steps->insert(steps->end(), parsed.begin(), parsed.end());
  }
}

// The directories opened so far from the root, the last one being where the walk stands.
class Way {
 public:
  Way() = default;
  ~Way() {
    for (int fd : fds_) close(fd);
  }
  Way(const Way&) = delete;
  Way& operator=(const Way&) = delete;

  // Also used in mid-walk for a link with an absolute target, hence the closing of what was open.
  // After a false return the stack is empty and Top must not be called.
  bool StartAtRoot() {
    for (int fd : fds_) close(fd);
    fds_.clear();
    const int root = open("/", kDirectoryFlags);
    if (root < 0) return false;
    fds_.push_back(root);
    return true;
  }
  int Top() const { return fds_.back(); }
  void Push(int fd) { fds_.push_back(fd); }
  void Up() {
    if (fds_.size() <= 1) return;  // ".." of the root is the root
    close(fds_.back());
    fds_.pop_back();
  }
  // Hands the descriptor over to the caller; the destructor then closes only the ones above it in
  // the tree.
  int TakeTop() {
    const int fd = fds_.back();
    fds_.pop_back();
    return fd;
  }

 private:
  // Not empty from a successful StartAtRoot until TakeTop. Since links are never opened
  // themselves, popping one entry for ".." leads to the directory the last one was really opened
  // from, even after a link.
  std::vector<int> fds_;
};

// Walks steps from where way stands, following a link only when root or the running user owns
// it; gives the directory reached. foundNames, when given, receives the name on disk that each
// anyCase step was taken by.
Directory Walk(Way& way, std::deque<Step> steps, OpenFailure* failure,
               std::vector<std::string>* foundNames = nullptr) {
  // Counted over the whole walk, not per component, so links that point at each other end it: the
  // 41st is refused.
  int linksFollowed = 0;
  while (!steps.empty()) {
    Step step = std::move(steps.front());
    steps.pop_front();
    if (step.name == ".") continue;
    if (step.name == "..") {
      way.Up();
      continue;
    }
    int fd = openat(way.Top(), step.name.c_str(), kDirectoryFlags);
    if (fd < 0 && errno == ENOENT && step.anyCase) {
      bool ambiguous = false;
      // The handle gets a duplicate, so the descriptor on the stack remains the way's own.
      DirectoryHandle here(dup(way.Top()));
      const std::string found = FindNameIn(here, step.name, &ambiguous);
      if (ambiguous) {
        Tell(failure, OpenFailure::NotAllowed);
        return nullptr;
      }
      step.name = found;
      fd = openat(way.Top(), step.name.c_str(), kDirectoryFlags);
    }
    if (fd >= 0) {
      if (step.anyCase && foundNames != nullptr) foundNames->push_back(step.name);
      way.Push(fd);
      continue;
    }
    // Saved before fstatat can overwrite it; FailureOf needs the reason the open failed.
    const int error = errno;
    struct stat status {};
    if ((error == ELOOP || error == ENOTDIR) &&
        fstatat(way.Top(), step.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
      // Another user's link could lead the walk anywhere; a system link or one's own cannot.
      if ((status.st_uid != 0 && status.st_uid != geteuid()) || ++linksFollowed > kMostLinksFollowed) {
        Tell(failure, OpenFailure::NotAllowed);
        return nullptr;
      }
      // The buffer leaves room to notice a cut target: for a size of 10 it holds 12 bytes and up
      // to 11 are read, so a length of 11 means the target is longer than reported and is refused.
      // A link that reports size 0 is allowed up to 255 bytes.
      std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 2);
      const ssize_t length = readlinkat(way.Top(), step.name.c_str(), target.data(), target.size() - 1);
      if (length <= 0 || static_cast<size_t>(length) >= target.size() - 1) {
        Tell(failure, OpenFailure::Failed);
        return nullptr;
      }
      const std::string text(target.data(), static_cast<size_t>(length));
      if (text[0] == '/' && !way.StartAtRoot()) {
        Tell(failure, OpenFailure::Failed);
        return nullptr;
      }
      // Records the link's own name; the steps of its target are AsWritten and so add nothing,
      // which keeps one found name per drive-form component.
      if (step.anyCase && foundNames != nullptr) foundNames->push_back(step.name);
      PushSteps(&steps, text, '/', NameCase::AsWritten, Place::First);
      continue;
    }
    Tell(failure, FailureOf(error));
    return nullptr;
  }
  auto directory = std::make_shared<const DirectoryHandle>(way.TakeTop());
  if (directory->Fd() < 0) {
    Tell(failure, OpenFailure::Failed);
    return nullptr;
  }
  Tell(failure, OpenFailure::None);
  return directory;
}

Directory WalkFromRoot(std::deque<Step> steps, OpenFailure* failure,
                       std::vector<std::string>* foundNames = nullptr) {
  Way way;
  if (!way.StartAtRoot()) {
    Tell(failure, OpenFailure::Failed);
    return nullptr;
  }
  return Walk(way, std::move(steps), failure, foundNames);
}

}  // namespace

Directory OpenChildDirectory(const DirectoryHandle& parent, const char* name, OpenFailure* failure) {
  if (name == nullptr || !IsPlainComponent(name) || parent.Fd() < 0) {
    Tell(failure, OpenFailure::NotAllowed);
    return nullptr;
  }
  const int fd = openat(parent.Fd(), name, kDirectoryFlags);
  if (fd < 0) {
    Tell(failure, FailureOf(errno));
    return nullptr;
  }
  auto directory = std::make_shared<const DirectoryHandle>(fd);
  if (directory->Fd() < 0) {
    Tell(failure, OpenFailure::Failed);
    return nullptr;
  }
  Tell(failure, OpenFailure::None);
  return directory;
}

// "/" yields no steps and opens the root itself. A ".." is allowed here and goes up one directory.
Directory OpenRealDirectory(const std::string& realPath, OpenFailure* failure) {
  if (realPath.empty() || realPath[0] != '/') {
    Tell(failure, OpenFailure::NotAllowed);
    return nullptr;
  }
  std::deque<Step> steps;
  PushSteps(&steps, realPath, '/', NameCase::AsWritten, Place::Last);
  return WalkFromRoot(std::move(steps), failure);
}

Directory OpenDriveDirectory(const std::string& drivePath, OpenFailure* failure, std::string* realPath) {
  // Text shorter than three characters gets a letter that fails the test below, so the later
  // indexes are not reached.
  const char letter = drivePath.size() >= 3 ? drivePath[0] : '\0';
  const bool isLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  if (!isLetter || drivePath[1] != ':' || drivePath[2] != '\\') {
    Tell(failure, OpenFailure::NotAllowed);
    return nullptr;
  }
  std::string mountPoint;
  {
    const std::shared_ptr<const DriveTable> table = CurrentDriveTable();
    const Drive* drive = table->Find(letter);
    if (drive == nullptr) {
      // A remembered drive that is not mounted now is not an empty one: its stored data stays.
      Tell(failure, table->IsUnmounted(letter) ? OpenFailure::Failed : OpenFailure::Missing);
      return nullptr;
    }
    mountPoint = drive->mountPoint;
  }
  std::deque<Step> steps;
  PushSteps(&steps, mountPoint, '/', NameCase::AsWritten, Place::Last);
  const std::string below = drivePath.substr(3);
  std::deque<Step> named;
  PushSteps(&named, below, '\\', NameCase::AnyCase, Place::Last);
  // Checked before the walk because Walk obeys "..": "c:\..\x" would otherwise climb above the
  // mount point.
  for (const Step& step : named) {
    if (!IsPlainComponent(step.name)) {
      Tell(failure, OpenFailure::NotAllowed);
      return nullptr;
    }
  }
  steps.insert(steps.end(), named.begin(), named.end());
  std::vector<std::string> foundNames;
  // Mount point steps are AsWritten and leave no found names, so the names received belong to the
  // part below it. With mount point "/mnt/d", "d:\MAPS\one\" found as "maps" and "One" gives
  // "/mnt/d/maps/One/".
  Directory directory = WalkFromRoot(std::move(steps), failure, realPath != nullptr ? &foundNames : nullptr);
  if (directory && realPath != nullptr) {
    // The way as it was walked: the mount point, then each component by its name on disk.
    *realPath = mountPoint;
    if (realPath->empty() || realPath->back() != '/') realPath->push_back('/');
    for (const std::string& name : foundNames) *realPath += name + "/";
  }
  return directory;
}

// "c:\dir\f.txt" splits into "c:\dir\" and "f.txt"; a path ending in a backslash has no file name
// and is refused. The name is given as written, without a search for its spelling on disk, and is
// set even if opening the directory then fails.
Directory OpenParentOfDrivePath(const char* drivePath, std::string* name, OpenFailure* failure) {
  const char* lastSeparator = drivePath != nullptr ? std::strrchr(drivePath, '\\') : nullptr;
  if (lastSeparator == nullptr || !IsPlainComponent(lastSeparator + 1)) {
    Tell(failure, OpenFailure::NotAllowed);
    return nullptr;
  }
  *name = lastSeparator + 1;
  const std::string directoryPart(drivePath, lastSeparator + 1);
  if (directoryPart == WorkingDirectoryDrivePath()) {
    Directory working = WorkingDirectory();
    Tell(failure, working ? OpenFailure::None : OpenFailure::Failed);
    return working;
  }
  return OpenDriveDirectory(directoryPart, failure);
}

// The directory part keeps its last "/", so "/name" opens the root. A relative "a/b" passes the
// split but is refused by OpenRealDirectory.
Directory OpenParentOfRealPath(const std::string& realPath, std::string* name, OpenFailure* failure) {
  const size_t lastSeparator = realPath.rfind('/');
  if (lastSeparator == std::string::npos || !IsPlainComponent(realPath.substr(lastSeparator + 1))) {
    Tell(failure, OpenFailure::NotAllowed);
    return nullptr;
  }
  *name = realPath.substr(lastSeparator + 1);
  return OpenRealDirectory(realPath.substr(0, lastSeparator + 1), failure);
}

std::string FindNameIn(const DirectoryHandle& directory, const std::string& name, bool* ambiguous) {
  if (ambiguous != nullptr) *ambiguous = false;
  struct stat status {};
  // The link itself is examined, so a link whose target is gone still counts as an existing name.
  if (fstatat(directory.Fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return name;
  DIR* stream = OpenDirectoryStream(directory);
  if (stream == nullptr) return name;
  std::string found;
  int matches = 0;
  // Reads to the end instead of stopping at the first match, since a second one changes the
  // answer: for "readme", entries "README" and "Readme" make two matches and an empty result.
  while (const dirent* entry = readdir(stream)) {
    if (lstrcmpiA(entry->d_name, name.c_str()) != 0) continue;
    found = entry->d_name;
    ++matches;
  }
  closedir(stream);
  if (matches == 0) return name;
  if (matches == 1) return found;
  if (ambiguous != nullptr) *ambiguous = true;
  return std::string();
}
