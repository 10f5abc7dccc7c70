// The real program over trees that try to break it: names a record line cannot hold or that
// only differ in case, paths longer than a path buffer, link loops, dangling links, pipes,
// sockets and devices, files and directories it may not read, files that change while they
// are read, a directory that becomes a file, and stored files planted as links to files
// elsewhere. Every run ends within its time limit with its statistics, writes nothing outside
// the tree and the working directory, tells every item it cannot check in the Errors list, and
// its stored data reads back: the next run over the unchanged tree finds nothing new.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/RecordLine.h"
#include "tests/reliability/UnattendedCheck.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Every run must end by itself well within this.
constexpr int kTimeLimitMilliseconds = 30000;

// Names, bytes and modification times of everything below a directory, links not followed.
std::map<std::string, std::string> Picture(const fs::path& directory) {
  std::map<std::string, std::string> picture;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(directory, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat status {};
    if (lstat(it->path().c_str(), &status) != 0) continue;
    std::string value = std::to_string(status.st_mode) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
                        std::to_string(status.st_mtim.tv_nsec) + " ";
    if (S_ISREG(status.st_mode)) value += ReadBytes(it->path());
    if (S_ISLNK(status.st_mode)) value += fs::read_symlink(it->path(), error).string();
    picture[fs::relative(it->path(), directory).string()] = value;
  }
  return picture;
}

// Holds up the first open of file by another process until action has run, so that the change
// lands at one known moment of the run: after the directory listing, before the file's read.
// action gets a descriptor of the file, open for reading and writing. Needs root (fanotify).
class OnOpen {
 public:
  OnOpen(const fs::path& file, std::function<void(int)> action) : action_(std::move(action)) {
    group_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDWR | O_LARGEFILE);
    if (group_ < 0 || fanotify_mark(group_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, file.c_str()) != 0) {
      why_ = std::strerror(errno);
      return;
    }
    thread_ = std::thread([this] { Watch(); });
  }
  ~OnOpen() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (group_ >= 0) close(group_);
  }
  /// Empty when the watch is in place, else why it is not.
  const std::string& Why() const { return why_; }
  /// Whether the open came and the action ran.
  bool Happened() const { return happened_; }

 private:
  void Watch() {
    while (!stop_) {
      pollfd ready{group_, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      alignas(fanotify_event_metadata) char buffer[4096];
      const ssize_t length = read(group_, buffer, sizeof buffer);
      auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
      for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        if (!happened_) action_(event->fd);
        happened_ = true;
        const fanotify_response allow{event->fd, FAN_ALLOW};
        if (write(group_, &allow, sizeof allow) != sizeof allow) why_ = std::strerror(errno);
        close(event->fd);
      }
    }
  }

  std::function<void(int)> action_;
  int group_ = -1;
  std::string why_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> happened_{false};
  std::thread thread_;
};

// A file of size bytes last written in 2015, so that any change now gives it a new time.
void MakeFile(const fs::path& file, size_t size) {
  WriteBytes(file, std::string(size, 'k'));
  const timespec times[2] = {{1420070400, 0}, {1420070400, 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

class HostileTreeTest : public ::testing::TestWithParam<bool> {
 protected:
  HostileTreeTest() : check(directory.Path() / "check", GetParam()) {
    outside = directory.Path() / "outside";
    fs::create_directories(outside);
    WriteBytes(outside / "victim", "must stay as it is\n");
  }

  // A run that must end by itself with its statistics and leave everything outside alone.
  ProgramOutcome Run(ProgramRun run = {}) {
    const auto before = Picture(outside);
    check.RemoveReports();
    run.timeLimitMilliseconds = kTimeLimitMilliseconds;
    const ProgramOutcome outcome = check.Run(run);
    EXPECT_FALSE(outcome.hung) << "the run did not end: " << outcome.Describe();
    EXPECT_TRUE(outcome.exited && ExitStatusFits(outcome, check.Reports(), check.Profile())) << outcome.Describe();
    EXPECT_TRUE(EndsWithStatistics(outcome.OutputLines())) << outcome.Describe();
    EXPECT_EQ(Picture(outside), before) << "the run wrote outside the tree and the working directory";
    for (const std::string& temporary : check.Stored().temporaries) ADD_FAILURE() << "left " << temporary;
    return outcome;
  }

  // The report of one list, sorted.
  Texts Report(const char* extension) const {
    Texts lines = check.Reports().at(extension);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // A second run over the unchanged tree finds nothing, and its Errors are the same again.
  void ExpectStoredDataReadsBack(const Texts& errors, ProgramRun run = {}) {
    Run(run);
    for (const char* extension : {"NEW", "DEL", "CHG", "BAD"}) EXPECT_EQ(Report(extension), Texts{}) << extension;
    EXPECT_EQ(Report("ERR"), errors);
  }

  // The names stored for a directory (drive form), from its check file or its section, as the
  // program's own record line parser reads them.
  std::multiset<std::string> StoredNames(const std::string& path) const {
    std::string text;
    if (check.OneFile()) {
      text = ReadBytes(check.Work() / check.CombinedName());
    } else {
      std::string relative = path.substr(check.TreePath().size());
      for (char& c : relative) c = c == '\\' ? '/' : c;
      text = ReadBytes(check.Tree() / relative / "KORVELIN.CHK");
    }
    std::multiset<std::string> names;
    bool inSection = !check.OneFile();
    size_t lineNumber = 0;
    std::string line;
    for (char c : text) {
      line += c;
      if (c != '\n') continue;
      line.erase(line.size() - 2, 1);  // the CR of the line end
      ++lineNumber;
      if (check.OneFile() && line[0] == '\t') {
        inSection = line.substr(line.find('\t', 1) + 1) == path + "\n";
      } else if (inSection && lineNumber > 2) {
        StoredRecord record;
        EXPECT_TRUE(ParseRecordLine(line.c_str(), CurrentForm, &record)) << line;
        names.insert(record.name);
      }
      line.clear();
    }
    return names;
  }

  TemporaryDirectory directory;
  UnattendedCheck check;
  fs::path outside;
};

TEST_P(HostileTreeTest, NamesThatARecordLineCannotHoldAreToldAndEveryOtherNameRoundTrips) {
  const fs::path names = check.Tree() / "names";
  const Texts stored = {"lf\nname", "cr\rname", "tab\tname", "back\\slash", "star*", "quest?", "bad\xff\xfe",
                        std::string(255, 'n'), "Readme.txt", "README.TXT", "with  blanks ", "-a", "!mark x"};
  for (const std::string& name : stored) WriteBytes(names / name, name + " content");
  check.WriteProfile({check.TreePath()}, true);
  Run();
  const std::string path = check.TreePath() + "names\\";
  // Names that differ only in case cannot be told apart in a record: each is told, none stored.
  const Texts errors = {"File name can't be stored - " + path + "README.TXT", "File name can't be stored - " + path + "Readme.txt",
                        "File name can't be stored - " + path + "cr?name", "File name can't be stored - " + path + "lf?name"};
  EXPECT_EQ(Report("ERR"), errors);
  EXPECT_EQ(StoredNames(path),
            (std::multiset<std::string>{"tab\tname", "back\\slash", "star*", "quest?", "bad\xff\xfe", std::string(255, 'n'),
                                        "with  blanks ", "-a", "!mark x"}));
  ExpectStoredDataReadsBack(errors);
}

// Twins, files or directories whose names differ only in case: they appear, they go away, they
// come back and the first of each goes. A twin is never checked and each is told on every run;
// meanwhile the stored record or the stored tree of their name is kept as it was, and whatever
// is left alone afterwards is compared with it.
TEST_P(HostileTreeTest, NamesThatDifferOnlyInCaseAreToldAndNeverMixedUp) {
  const fs::path tree = check.Tree();
  WriteBytes(tree / "Readme.txt", "first");
  WriteBytes(tree / "Photos" / "a.jpg", "a");
  WriteBytes(tree / "Photos" / "deep" / "d.jpg", "d");
  WriteBytes(tree / "plain" / "p", "p");
  check.WriteProfile({check.TreePath()}, true);
  Run();
  const std::string path = check.TreePath();
  const auto before = StoredNames(path + "plain\\");
  const StoredState stored = check.Stored();
  // The twins appear, the file's twin with other bytes of the same size.
  WriteBytes(tree / "README.TXT", "other");
  WriteBytes(tree / "PHOTOS" / "b.jpg", "b");
  Run();
  const Texts twins = {"File name can't be stored - " + path + "PHOTOS", "File name can't be stored - " + path + "Photos",
                       "File name can't be stored - " + path + "README.TXT", "File name can't be stored - " + path + "Readme.txt"};
  for (int run = 0; run < 2; ++run) {
    if (run > 0) Run();
    EXPECT_EQ(Report("ERR"), twins);  // on every run
    for (const char* extension : {"NEW", "DEL", "CHG", "BAD"}) EXPECT_EQ(Report(extension), Texts{}) << extension;
    EXPECT_EQ(check.Stored(), stored);
    EXPECT_EQ(StoredNames(path).count("readme.txt"), 1u);
    if (check.OneFile()) {  // check files: the stored state above holds Photos/KORVELIN.CHK
      EXPECT_EQ(StoredNames(path + "photos\\"), (std::multiset<std::string>{"a.jpg"}));
      EXPECT_EQ(StoredNames(path + "photos\\deep\\"), (std::multiset<std::string>{"d.jpg"}));
    }
    EXPECT_EQ(StoredNames(path + "plain\\"), before);
  }
  // The newcomers go away: what is left is what was stored, and is found correct.
  fs::remove(tree / "README.TXT");
  fs::remove_all(tree / "PHOTOS");
  ExpectStoredDataReadsBack({});
  EXPECT_EQ(check.Stored(), stored);

  // They come back, and this time the first ones go: what is left is compared with the data
  // kept for their names.
  MakeFile(tree / "README.TXT", 5);
  WriteBytes(tree / "PHOTOS" / "b.jpg", "b");
  Run();
  EXPECT_EQ(Report("ERR"), twins);
  fs::remove(tree / "Readme.txt");
  fs::remove_all(tree / "Photos");
  Run();
  EXPECT_EQ(Report("ERR"), Texts{});
  EXPECT_EQ(Report("BAD"), Texts{});
  EXPECT_EQ(Report("CHG"), Texts{path + "readme.txt"});
  if (check.OneFile()) {
    EXPECT_EQ(Report("NEW"), Texts{path + "photos\\b.jpg"});
    EXPECT_EQ(Report("DEL"), (Texts{path + "photos\\a.jpg", path + "photos\\deep\\*.*"}));
    EXPECT_EQ(StoredNames(path + "photos\\"), (std::multiset<std::string>{"b.jpg"}));
  } else {
    // The check files went with their directory; the one left had none.
    EXPECT_EQ(Report("NEW"), Texts{path + "photos\\*.*"});
    EXPECT_EQ(Report("DEL"), Texts{});
    EXPECT_TRUE(fs::exists(tree / "PHOTOS" / "KORVELIN.CHK"));
  }
  EXPECT_EQ(StoredNames(path).count("readme.txt"), 1u);
  EXPECT_EQ(StoredNames(path + "plain\\"), before);
  ExpectStoredDataReadsBack({});
}

TEST_P(HostileTreeTest, PathsLongerThanAPathBufferAreToldAndTheRestIsChecked) {
  fs::path deep = check.Tree();
  std::string drive = check.TreePath();
  const std::string part(60, 'x');
  std::string firstTooLong;
  for (int level = 0; level < 6; ++level) {
    deep /= part;
    drive += part + "\\";
    WriteBytes(deep / "file", "level " + std::to_string(level));
    if (firstTooLong.empty() && drive.size() > 259) firstTooLong = drive;
  }
  ASSERT_FALSE(firstTooLong.empty());
  check.WriteProfile({check.TreePath()}, true);
  Run();
  const Texts errors = {"Path too long - " + firstTooLong.substr(0, 200)};
  EXPECT_EQ(Report("ERR"), errors);
  ExpectStoredDataReadsBack(errors);
}

TEST_P(HostileTreeTest, LinkLoopsDanglingLinksPipesSocketsAndDevicesNeitherHangNorCount) {
  const fs::path links = check.Tree() / "links";
  fs::create_directories(links);
  fs::create_directory_symlink(".", links / "loop");
  fs::create_directory_symlink("..", links / "up");
  fs::create_directory_symlink(outside, links / "elsewhere");
  fs::create_symlink("missing", links / "dangling");
  fs::create_symlink(outside / "victim", links / "linked");
  ASSERT_EQ(mkfifo((links / "pipe").c_str(), 0644), 0);
  fs::create_symlink("pipe", links / "pipe link");
  fs::create_symlink("/dev/zero", links / "zeros");
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (links / "socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const bool devices = mknod((links / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                       mknod((links / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
  WriteBytes(links / "plain", "plain");
  check.WriteProfile({check.TreePath()}, true);
  Run();
  close(server);
  if (!devices) std::printf("device nodes not made here (mknod: %s); the rest is checked\n", std::strerror(errno));
  EXPECT_EQ(Report("ERR"), Texts{});
  const std::string path = check.TreePath() + "links\\";
  EXPECT_EQ(StoredNames(path), (std::multiset<std::string>{"linked", "plain"}));
  // The link to a directory elsewhere is not entered.
  EXPECT_EQ(Report("NEW"), Texts{path + "*.*"});
  ExpectStoredDataReadsBack({});
}

TEST_P(HostileTreeTest, WhatItMayNotReadIsToldAndItsStoredDataIsKept) {
  uid_t user = getuid();
  gid_t group = getgid();
  if (user == 0 && !NobodyIds(&user, &group)) GTEST_SKIP() << "as root every file can be read, and there is no user nobody";
  // The test runs as root: the program runs as nobody, who owns the tree and the working
  // directory but loses the permissions below.
  fs::permissions(directory.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const fs::path tree = check.Tree();
  WriteBytes(tree / "open", "open");
  WriteBytes(tree / "secret", "secret");
  WriteBytes(tree / "closed" / "inside", "inside");
  WriteBytes(tree / "listonly" / "inside", "inside");
  WriteBytes(tree / "traverseonly" / "inside", "inside");
  WriteBytes(tree / "traverseonly" / "sub" / "below", "below");
  check.WriteProfile({check.TreePath()}, true);
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(check.Base()); it != fs::recursive_directory_iterator(); ++it) {
    lchown(it->path().c_str(), user, group);
  }
  lchown(check.Base().c_str(), user, group);
  ProgramRun asUser;
  asUser.user = user;
  asUser.group = group;
  Run(asUser);
  ASSERT_EQ(Report("ERR"), Texts{});
  const StoredState readable = check.Stored();

  fs::permissions(tree / "secret", fs::perms::none);
  fs::permissions(tree / "closed", fs::perms::none);
  fs::permissions(tree / "listonly", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(tree / "traverseonly", fs::perms::owner_write | fs::perms::owner_exec);
  Run(asUser);
  const std::string path = check.TreePath();
  const Texts errors = {"Can't read directory - " + path + "closed\\", "Can't read directory - " + path + "listonly\\",
                        "Can't read directory - " + path + "traverseonly\\", "Can't read file - " + path + "secret"};
  EXPECT_EQ(Report("ERR"), errors);
  EXPECT_EQ(Report("DEL"), Texts{}) << "what could not be read was taken for gone";
  EXPECT_EQ(Report("NEW"), Texts{});
  EXPECT_EQ(check.Stored(), readable) << "the stored data of what could not be read was not kept";

  fs::permissions(tree / "secret", fs::perms::owner_read | fs::perms::owner_write);
  for (const char* name : {"closed", "listonly", "traverseonly"}) fs::permissions(tree / name, fs::perms::owner_all);
  ExpectStoredDataReadsBack({}, asUser);
}

TEST_P(HostileTreeTest, FilesThatChangeWhileTheRunReadsThemAreToldOrFoundChangedNextTime) {
  const fs::path races = check.Tree() / "races";
  MakeFile(races / "a-first.bin", 1 << 20);
  MakeFile(races / "grows.bin", 1 << 20);
  MakeFile(races / "shrinks.bin", 1 << 20);
  MakeFile(races / "vanishes.bin", 1000);
  MakeFile(races / "y-becomes-device.bin", 1000);
  MakeFile(races / "z-becomes-pipe.bin", 1000);
  MakeFile(races / "z-last.bin", 1000);
  // The changes made when the first file is opened must come before the others are read: the
  // single stream reads them in that order, while readers ahead of it may have read them already.
  // Files changed between the listing and the reading, with any readers, are in the differential
  // test of the engine.
  check.SetReaders(1);
  check.WriteProfile({check.TreePath()}, true);
  {
    // After the directory has been read, when the first file is opened: one file goes, one
    // becomes a link to a device that never ends and one a pipe with no writer; the two others
    // change when they are opened.
    OnOpen first(races / "a-first.bin", [&](int) {
      fs::remove(races / "vanishes.bin");
      fs::remove(races / "y-becomes-device.bin");
      fs::create_symlink("/dev/zero", races / "y-becomes-device.bin");
      fs::remove(races / "z-becomes-pipe.bin");
      mkfifo((races / "z-becomes-pipe.bin").c_str(), 0644);
    });
    OnOpen grows(races / "grows.bin", [](int file) {
      const std::string more(1 << 20, 'g');
      EXPECT_EQ(pwrite(file, more.data(), more.size(), 1 << 20), static_cast<ssize_t>(more.size()));
    });
    OnOpen shrinks(races / "shrinks.bin", [](int file) { EXPECT_EQ(ftruncate(file, 100), 0); });
    for (const OnOpen* watch : {&first, &grows, &shrinks}) {
      if (!watch->Why().empty()) GTEST_SKIP() << "no way to hold up an open here (fanotify): " << watch->Why();
    }
    Run();
    EXPECT_TRUE(first.Happened() && grows.Happened() && shrinks.Happened());
  }
  const std::string path = check.TreePath() + "races\\";
  // The file gone is simply not there; the device and the pipe are never read.
  EXPECT_EQ(Report("ERR"), (Texts{"Can't read file - " + path + "y-becomes-device.bin",
                                  "Can't read file - " + path + "z-becomes-pipe.bin"}));
  EXPECT_EQ(StoredNames(path), (std::multiset<std::string>{"a-first.bin", "grows.bin", "shrinks.bin", "z-last.bin"}));
  // The two files that changed while they were read were read again: what was stored is a state
  // they really had, so the next run finds them as they are.
  Run();
  EXPECT_EQ(Report("CHG"), Texts{});
  EXPECT_EQ(Report("BAD"), Texts{});
  EXPECT_EQ(Report("ERR"), Texts{});
  ExpectStoredDataReadsBack({});
}

TEST_P(HostileTreeTest, ADirectoryReplacedByAFileBetweenTwoRuns) {
  WriteBytes(check.Tree() / "top", "top");
  WriteBytes(check.Tree() / "sub" / "inner", "inner");
  WriteBytes(check.Tree() / "sub" / "deeper" / "leaf", "leaf");
  check.WriteProfile({check.TreePath()}, true);
  Run();
  fs::remove_all(check.Tree() / "sub");
  WriteBytes(check.Tree() / "sub", "now a file");
  Run();
  const std::string path = check.TreePath();
  EXPECT_EQ(Report("NEW"), Texts{path + "sub"});
  if (check.OneFile()) {
    EXPECT_EQ(Report("DEL"), (Texts{path + "sub\\*.*", path + "sub\\deeper\\*.*"}));
  } else {
    EXPECT_EQ(Report("DEL"), Texts{});
  }
  EXPECT_EQ(Report("ERR"), Texts{});
  EXPECT_EQ(StoredNames(path), (std::multiset<std::string>{"sub", "top"}));
  ExpectStoredDataReadsBack({});
}

TEST_P(HostileTreeTest, StoredFilesPlantedAsLinksToFilesElsewhereAreNeverFollowed) {
  WriteBytes(check.Tree() / "data", "data");
  WriteBytes(check.Tree() / "lure", "lure");
  check.WriteProfile({check.TreePath()}, true);
  // Old data with a record of lure older than the file.
  const std::string record = "5\t1/1/00\t12:00:00 AM\t500\t\tlure\r\n";
  WriteBytes(outside / "victim.chk", check.OneFile() ? "korvelin1.5\r\n\t1\t" + check.TreePath() + "\r\n" + record
                                                     : "korvelin1.5\r\n\t1\r\n" + record);
  if (check.OneFile()) {
    fs::create_symlink(outside / "victim.chk", check.Work() / check.CombinedName());
  } else {
    fs::create_symlink(outside / "victim.chk", check.Tree() / "KORVELIN.CHK");
  }
  // The one-file temporary is planted; a check file has no temporary of a known name, so a link
  // under the name one once had is the user's own file, left as it is.
  if (check.OneFile()) {
    fs::create_symlink(outside / "victim", check.Work() / "KORVELIN.TMP");
  } else {
    fs::create_symlink(outside / "victim", check.Tree() / "KORVELIN.CHK.TMP");
  }
  // The planted stored file is never read, so nothing of it reaches the new stored data; Run
  // checks that nothing outside changed. A link in a check file's place makes its directory one
  // whose check file cannot be read: not compared, its check file (the link) left as it is. A
  // combined file that cannot be read stops the run before checking, and is kept.
  const ProgramOutcome outcome = Run();
  const fs::path stored = check.OneFile() ? check.Work() / check.CombinedName() : check.Tree() / "KORVELIN.CHK";
  EXPECT_EQ(Report("CHG"), Texts{});
  Texts errors;
  if (check.OneFile()) {
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(Report("NEW"), Texts{});
    EXPECT_TRUE(fs::is_symlink(stored));
    // Once the link is gone, the next run starts afresh and stores its own file.
    fs::remove(stored);
    Run();
    EXPECT_EQ(Report("NEW"), Texts{check.TreePath() + "*.*"});
    EXPECT_FALSE(fs::is_symlink(stored));
    EXPECT_EQ(StoredNames(check.TreePath()), (std::multiset<std::string>{"data", "lure"}));
  } else {
    errors = {"Can't read KORVELIN.CHK - " + check.TreePath()};
    EXPECT_EQ(Report("NEW"), Texts{});
    EXPECT_EQ(Report("ERR"), errors);
    EXPECT_TRUE(fs::is_symlink(stored));
  }
  EXPECT_FALSE(fs::exists(check.Work() / "KORVELIN.TMP"));
  EXPECT_EQ(fs::is_symlink(check.Tree() / "KORVELIN.CHK.TMP"), !check.OneFile());
  ExpectStoredDataReadsBack(errors);
}

// Files it creates are private to the user who ran it whatever the umask (even one that would
// leave files nobody can read); a file it replaces keeps the mode it had.
TEST_P(HostileTreeTest, FilesItCreatesArePrivateAndFilesItReplacesKeepTheirMode) {
  WriteBytes(check.Tree() / "data", "data");
  check.WriteProfile({check.TreePath()}, true);
  std::vector<fs::path> created = {check.OneFile() ? check.Work() / check.CombinedName() : check.Tree() / "KORVELIN.CHK"};
  for (const char* extension : kReportExtensions) created.push_back(check.Work() / (check.Profile() + "." + extension));
  const auto expectMode = [](const fs::path& file, unsigned mode) {
    struct stat status {};
    ASSERT_EQ(lstat(file.c_str(), &status), 0) << file;
    EXPECT_EQ(status.st_mode & 0777, mode) << file;
  };
  for (const int mask : {000, 027, 077, 0777}) {
    SCOPED_TRACE(mask);
    check.Restore({});
    ProgramRun run;
    run.umask = mask;
    Run(run);
    for (const fs::path& file : created) expectMode(file, 0600);
    // Run removes the report files before each run; the stored file is replaced.
    fs::permissions(created[0], static_cast<fs::perms>(0640));
    Run(run);
    expectMode(created[0], 0640);
  }
}

// The program runs as root over a tree that another user owns. That user's links to a file only
// root may read are never read, and nothing of that file reaches any file; the user's own links
// to their own files, and a system link on the way to a listed path, keep working.
TEST_P(HostileTreeTest, AnotherUsersLinksLeadNowhereWhileOwnAndSystemLinksWork) {
  uid_t user = 0;
  gid_t group = 0;
  if (getuid() != 0 || !NobodyIds(&user, &group)) GTEST_SKIP() << "needs root and the user nobody";
  const std::string secret = "ONLY ROOT MAY READ THIS 0123456789";
  WriteBytes(outside / "secret", secret);
  fs::permissions(outside / "secret", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path tree = check.Tree();
  WriteBytes(tree / "own.txt", "own");
  WriteBytes(tree / "planted" / "x", "x");
  WriteBytes(directory.Path() / "system" / "real" / "r", "r");
  for (auto it = fs::recursive_directory_iterator(tree); it != fs::recursive_directory_iterator(); ++it) {
    ASSERT_EQ(lchown(it->path().c_str(), user, group), 0);
  }
  ASSERT_EQ(lchown(tree.c_str(), user, group), 0);
  // What nobody plants, and nobody's own link.
  const auto plant = [&](const fs::path& target, const fs::path& link) {
    fs::create_symlink(target, link);
    ASSERT_EQ(lchown(link.c_str(), user, group), 0);
  };
  plant(outside / "secret", tree / "leak");
  plant(outside / "secret", tree / "planted" / "KORVELIN.CHK");
  plant(tree / "own.txt", tree / "mine");
  // A system link (root's) on the way to a listed path.
  fs::create_symlink(directory.Path() / "system" / "real", directory.Path() / "system" / "link");
  const std::string systemPath = DriveFormOf(directory.Path() / "system") + "link\\";
  check.WriteProfile({check.TreePath(), systemPath}, true);
  Run();
  const std::string path = check.TreePath();
  Texts errors = {"Link to another owner's file not checked - " + path + "leak",
                  "Link to another owner's file not checked - " + path + "planted\\KORVELIN.CHK"};
  if (!check.OneFile()) errors.push_back("Can't read KORVELIN.CHK - " + path + "planted\\");
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(Report("ERR"), errors);
  EXPECT_EQ(StoredNames(path), (std::multiset<std::string>{"mine", "own.txt"}));
  const Texts added = Report("NEW");
  EXPECT_NE(std::find(added.begin(), added.end(), systemPath + "*.*"), added.end());
  if (!check.OneFile()) {
    EXPECT_TRUE(fs::exists(directory.Path() / "system" / "real" / "KORVELIN.CHK"));
  }
  // Nothing of the secret file, not even its size, is in any file the run wrote.
  const std::string size = "\n" + std::to_string(secret.size()) + "\t";
  for (auto it = fs::recursive_directory_iterator(check.Base()); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file() || fs::is_symlink(it->path())) continue;
    const std::string bytes = ReadBytes(it->path());
    EXPECT_EQ(bytes.find(secret), std::string::npos) << it->path();
    EXPECT_EQ(("\n" + bytes).find(size), std::string::npos) << it->path();
  }
  ExpectStoredDataReadsBack(errors);
}

// A directory of the tree replaced by a link to a directory elsewhere, before a run (as an
// expanded subdirectory and as a listed path) and while the run is in it: the link is never
// entered and nothing is written outside the tree.
TEST_P(HostileTreeTest, ADirectorySwappedForALinkIsNeverEntered) {
  uid_t user = 0;
  gid_t group = 0;
  if (getuid() != 0 || !NobodyIds(&user, &group)) GTEST_SKIP() << "needs root and the user nobody";
  const fs::path tree = check.Tree();
  const fs::path elsewhere = outside / "elsewhere";
  MakeFile(elsewhere / "bait", 4);
  MakeFile(tree / "top", 3);
  MakeFile(tree / "sub" / "data", 5);
  MakeFile(tree / "sub" / "deeper" / "leaf", 6);
  const auto swapForLink = [&](const fs::path& directoryPath, const fs::path& moved) {
    fs::rename(directoryPath, moved);
    fs::create_symlink(elsewhere, directoryPath);
    ASSERT_EQ(lchown(directoryPath.c_str(), user, group), 0);
  };
  const std::string path = check.TreePath();
  for (const bool recursive : {true, false}) {
    SCOPED_TRACE(recursive ? "expanded" : "listed");
    check.WriteProfile(recursive ? Texts{path} : Texts{path, path + "sub\\"}, recursive);
    Run();
    swapForLink(tree / "sub", directory.Path() / "away");
    Run();  // checks that nothing outside changed
    EXPECT_EQ(Report("NEW"), Texts{});
    fs::remove(tree / "sub");
    fs::rename(directory.Path() / "away", tree / "sub");
  }

  // While the run reads a file of the directory, the directory is moved and a link put in its
  // place: the rest of its work, its check file included, stays with the directory it opened.
  // (One reader: with readers ahead, the file may be read before the run comes to the directory,
  // and a directory swapped before the run comes to it is not entered at all.)
  check.SetReaders(1);
  check.WriteProfile({path}, true);
  Run();
  WriteBytes(tree / "sub" / "data", "changed!");
  OnOpen swap(tree / "sub" / "data", [&](int) { swapForLink(tree / "sub", tree / "moved"); });
  if (!swap.Why().empty()) GTEST_SKIP() << "no way to hold up an open here (fanotify): " << swap.Why();
  Run();
  EXPECT_TRUE(swap.Happened());
  EXPECT_EQ(Report("CHG"), Texts{path + "sub\\data"});
  if (!check.OneFile()) {
    EXPECT_NE(ReadBytes(tree / "moved" / "KORVELIN.CHK").find("8\t"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(elsewhere / "KORVELIN.CHK"));
}

// A pipe or a link to /dev/zero in the place of each of the program's own files: the run ends
// within its time limit, and nothing is written through it.
TEST_P(HostileTreeTest, PipesAndDevicesInPlaceOfItsOwnFilesNeverHoldARun) {
  MakeFile(check.Tree() / "data", 4);
  check.WriteProfile({check.TreePath()}, true, true);
  Run();
  const StoredState stored = check.Stored();
  std::vector<fs::path> own = {check.Work() / "korvelin.ini", check.Work() / (check.Profile() + ".PTH"),
                               check.Work() / (check.Profile() + ".log"), check.Work() / (check.Profile() + ".NEW"),
                               check.Work() / (check.Profile() + ".ERR")};
  if (check.OneFile()) {
    own.push_back(check.Work() / check.CombinedName());
    own.push_back(check.Work() / "KORVELIN.TMP");
  } else {
    own.push_back(check.Tree() / "KORVELIN.CHK");
  }
  for (const fs::path& file : own) {
    for (const bool pipe : {true, false}) {
      SCOPED_TRACE(file.string() + (pipe ? " pipe" : " /dev/zero"));
      check.WriteProfile({check.TreePath()}, true, true);
      check.Restore(stored);
      fs::remove(file);
      if (pipe) {
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
      } else {
        fs::create_symlink("/dev/zero", file);
      }
      ProgramRun run;
      run.timeLimitMilliseconds = kTimeLimitMilliseconds;
      const ProgramOutcome outcome = check.Run(run);
      EXPECT_FALSE(outcome.hung) << outcome.Describe();
      EXPECT_TRUE(outcome.exited) << outcome.Describe();
      fs::remove(file);
    }
  }
}

// A short randomized race: another process swaps a directory of the tree for a link to a
// directory elsewhere and back, as fast as it can, while runs go on. No run ever writes outside.
TEST_P(HostileTreeTest, ARandomizedSwapRaceNeverWritesOutside) {
  const fs::path tree = check.Tree();
  const fs::path elsewhere = outside / "elsewhere";
  MakeFile(elsewhere / "bait", 4);
  for (int i = 0; i < 20; ++i) MakeFile(tree / "sub" / ("f" + std::to_string(i)), static_cast<size_t>(i));
  MakeFile(tree / "sub" / "inner" / "g", 7);
  check.WriteProfile({check.TreePath()}, true);
  const auto before = Picture(outside);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    std::mt19937 random(12345);
    while (!stop) {
      std::error_code ignored;
      fs::rename(tree / "sub", tree / "held", ignored);
      fs::create_symlink(elsewhere, tree / "sub", ignored);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
      fs::remove(tree / "sub", ignored);
      fs::rename(tree / "held", tree / "sub", ignored);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
  });
  for (int round = 0; round < 10; ++round) {
    check.RemoveReports();
    ProgramRun run;
    run.timeLimitMilliseconds = kTimeLimitMilliseconds;
    const ProgramOutcome outcome = check.Run(run);
    EXPECT_FALSE(outcome.hung) << outcome.Describe();
    EXPECT_FALSE(fs::exists(elsewhere / "KORVELIN.CHK")) << "round " << round;
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << "round " << round;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(Picture(outside), before) << "a run wrote outside the tree";
}

// Started in a working directory whose lower-cased drive form names another directory (a case
// twin beside it, or a "\" in its name that the drive form cannot tell from a separator), the
// program reads and writes its own files in the directory it was started in, and leaves the
// other alone.
TEST_P(HostileTreeTest, ItsOwnFilesAreInTheDirectoryItStartedInWhateverItsName) {
  MakeFile(directory.Path() / "plain" / "data", 4);
  const std::string plainPath = DriveFormOf(directory.Path() / "plain");
  const struct {
    const char* base;
    const char* decoy;
  } cases[] = {{"Case", "case"}, {"a\\b", "a/b"}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.base);
    fs::remove(directory.Path() / "plain" / "KORVELIN.CHK");  // each case starts afresh
    UnattendedCheck started(directory.Path() / entry.base, GetParam());
    const fs::path decoy = directory.Path() / entry.decoy / "work";
    for (const char* name : {"korvelin.ini", "KORVELIN.PTH", "Nightly.PTH"}) WriteBytes(decoy / name, "decoy\r\n");
    const auto decoyBefore = Picture(decoy);
    started.WriteProfile({plainPath}, true);
    ProgramRun run;
    run.timeLimitMilliseconds = kTimeLimitMilliseconds;
    ProgramOutcome outcome = started.Run(run);
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.Describe();
    EXPECT_EQ(started.Reports().at("NEW"), Texts{plainPath + "*.*"});
    EXPECT_EQ(Picture(decoy), decoyBefore) << "the run used the other directory";
    if (started.OneFile()) {
      EXPECT_TRUE(fs::exists(started.Work() / started.CombinedName()));
    }
    // The next run reads back what this one stored there.
    started.RemoveReports();
    outcome = started.Run(run);
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.Describe();
    EXPECT_EQ(started.Reports().at("NEW"), Texts{});
    EXPECT_EQ(Picture(decoy), decoyBefore);
  }
}

// A file system mounted inside a checked tree is another drive: the walk does not enter it.
// The mount exists only in a private mount namespace of the run.
TEST_P(HostileTreeTest, AFileSystemMountedInsideTheTreeIsNotEntered) {
  if (getuid() != 0) GTEST_SKIP() << "mounting needs root";
  const fs::path tree = check.Tree();
  MakeFile(tree / "top", 3);
  MakeFile(tree / "sub" / "below", 5);
  fs::create_directories(tree / "mnt");
  MakeFile(tree / "mnt" / "under", 2);  // hidden by the mount
  const fs::path wrapper = directory.Path() / "in-namespace";
  WriteBytes(wrapper,
             "#!/bin/sh\n"
             "exec unshare -m --propagation private sh -c '"
             "m=$1; shift; mount -t tmpfs none \"$m\" && echo mounted > \"$m/on-tmpfs\" && "
             "mkdir \"$m/deep\" && echo deep > \"$m/deep/file\" && exec \"$@\"' sh \"" +
                 (tree / "mnt").string() + "\" \"" KORVELIN_EXECUTABLE "\" \"$@\"\n");
  fs::permissions(wrapper, fs::perms::owner_all);
  // Whether this machine lets a test make a mount namespace at all.
  if (std::system("unshare -m --propagation private true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace here";
  check.WriteProfile({check.TreePath()}, true);
  ProgramRun run;
  run.executable = wrapper.string();
  const ProgramOutcome outcome = Run(run);
  ASSERT_TRUE(outcome.exited) << outcome.Describe();
  const std::string path = check.TreePath();
  EXPECT_EQ(Report("NEW"), (Texts{path + "*.*", path + "sub\\*.*"})) << outcome.Describe();
  EXPECT_EQ(Report("ERR"), Texts{"Mount point not checked - " + path + "mnt\\"});
  if (check.OneFile()) {
    const std::string combined = ReadBytes(check.Work() / check.CombinedName());
    EXPECT_EQ(combined.find("mnt\\"), std::string::npos) << combined;
  } else {
    EXPECT_FALSE(fs::exists(tree / "mnt" / "KORVELIN.CHK"));  // nor on the directory below the mount
  }
}

INSTANTIATE_TEST_SUITE_P(StorageModes, HostileTreeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OneFile" : "EveryPath"; });

}  // namespace
