#include "engine/ReaderPool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/FileAt.h"
#include "platform/files/FileTimeSteps.h"
#include "platform/files/WholeFileReader.h"
#include "tests/engine/EngineFixture.h"

namespace {

// What a read made ahead of the run tells the run: whether it may stand for the file when the
// run comes to it.
class ReaderPoolTest : public EngineFixture {
 protected:
  ReaderPoolTest() : buffer(ReaderPool::kWorkerBufferSize) {
    ReaderPolicy policy;
    policy.fixedReaders = 2;
    policy.processors = 2;
    pool = std::make_unique<ReaderPool>(policy, 1, reporter);
    directory = std::make_shared<OpenDirectory>();
  }

  // A job for name in d, handed over before the run came to d.
  ReadJob AheadOfTheRun(const std::string& name) {
    ReadJob job;
    job.directory = directory;
    job.listedName = name;
    job.arrived = arrived;
    // As the listing showed it.
    struct stat status {};
    if (lstat((root.Path() / "d" / name).c_str(), &status) == 0) {
      job.listedIdentity = FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
      job.throughLink = S_ISLNK(status.st_mode);
    }
    return job;
  }

  // Reads job as a worker reads ahead and gives what the run is told when it takes the result.
  ChecksumResult ReadAhead(const std::string& name, ReadMoment* moment) {
    const ReaderPool::Ticket ticket = pool->ReadNow(AheadOfTheRun(name), buffer.data());
    return pool->Take(ticket, &reporter, moment);
  }

  std::vector<unsigned char> buffer;
  std::unique_ptr<ReaderPool> pool;
  std::shared_ptr<OpenDirectory> directory;
  std::shared_ptr<std::atomic<bool>> arrived = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(ReaderPoolTest, AReadTooCloseToTheFilesLastChangeCannotStandForItLater) {
  Write("d/fresh", "written just now");
  ASSERT_TRUE(directory->Open((root.Path() / "d").string()));
  ReadMoment moment;
  ChecksumResult result = ReadAhead("fresh", &moment);
  const int64_t readBy = WallClockNanoseconds();
  EXPECT_EQ(result.status, ChecksumStatus::Complete);
  EXPECT_TRUE(moment.earlier);
  EXPECT_TRUE(moment.steady);
  EXPECT_FALSE(moment.afterArrival);
  EXPECT_EQ(result.version.size, 16u);
  // Read (begun before readBy) within a step of the file times after its last change: a change
  // made in that same step would leave the status as it is. A slow machine may take longer
  // than a step to get here; then the read proves the state, as the later one below does.
  if (readBy - result.version.changedNanoseconds < directory->Handle()->ChangeTimeStep()) {
    EXPECT_TRUE(moment.racy);
  }

  // Some time later, a read made ahead proves the file's state by its status.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  result = ReadAhead("fresh", &moment);
  EXPECT_TRUE(moment.steady);
  EXPECT_FALSE(moment.racy);

  // Once the run is at the directory, a read begun then is as the run's own.
  arrived->store(true);
  result = ReadAhead("fresh", &moment);
  EXPECT_TRUE(moment.afterArrival);
}

// A read made ahead keeps its file open, so that the second look once the run is at the
// directory needs no lookup of the name. The look through the descriptor tells every change
// made since the read, to the file or to its name, as a look by the name would; a file of
// several names is left to the look by name, since one of them may have gone to another file.
TEST_F(ReaderPoolTest, TheSecondLookThroughTheKeptDescriptorSeesWhatALookByNameSees) {
  struct Case {
    const char* what;
    std::function<void()> change;  // made after the read, before the second look
    Confirmation expected;
  };
  const std::string d = (root.Path() / "d").string();
  const auto atTime = [this](const std::string& name) { SetTime("d/" + name, 1600000000); };
  const Case cases[] = {
      {"unchanged", [] {}, Confirmation::Unchanged},
      {"rewritten in place, its size and time kept",
       [&] {
         Write("d/file", "SIXTEEN BYTES !!");
         atTime("file");
       },
       Confirmation::Changed},
      {"replaced by a file of the same size and time, renamed over it",
       [&] {
         Write("d/new", "sixteen bytes!!?");
         atTime("new");
         std::filesystem::rename(root.Path() / "d/new", root.Path() / "d/file");
       },
       Confirmation::Changed},
      {"renamed away, another file of its size and time renamed in",
       [&] {
         Write("d/other", "sixteen bytes!!?");
         atTime("other");
         std::filesystem::rename(root.Path() / "d/file", root.Path() / "d/away");
         std::filesystem::rename(root.Path() / "d/other", root.Path() / "d/file");
       },
       Confirmation::Changed},
      {"removed", [this] { std::filesystem::remove(root.Path() / "d/file"); },
       Confirmation::Changed},
      {"given a second name",
       [this] {
         std::filesystem::create_hard_link(root.Path() / "d/file", root.Path() / "d/second");
       },
       Confirmation::NotYet},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root.Path() / "d");
    Write("d/file", "sixteen bytes!!!");
    atTime("file");
    ASSERT_TRUE(directory->Open(d));
    // Long enough after the file's last change for the read to prove its state.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const ReaderPool::Ticket ticket = pool->ReadNow(AheadOfTheRun("file"), buffer.data());
    ReadMoment moment;
    ASSERT_EQ(pool->Take(ticket, &reporter, &moment).status, ChecksumStatus::Complete) << c.what;
    ASSERT_TRUE(moment.steady && !moment.racy) << c.what;
    c.change();
    EXPECT_EQ(pool->LookAtKeptFile(ticket), c.expected) << c.what;
    // What the look by name finds, for comparison.
    FileVersion now;
    const bool byName = VersionAt(*directory->Handle(), "file", &now) && now == moment.version;
    if (c.expected != Confirmation::NotYet) {
      EXPECT_EQ(byName, c.expected == Confirmation::Unchanged) << c.what;
    }
    directory = std::make_shared<OpenDirectory>();
  }

  // Read once the run was at the directory, a file needs no second look: nothing is kept.
  Write("d/file", "sixteen bytes!!!");
  ASSERT_TRUE(directory->Open(d));
  arrived->store(true);
  const ReaderPool::Ticket after = pool->ReadNow(AheadOfTheRun("file"), buffer.data());
  ReadMoment moment;
  ASSERT_EQ(pool->Take(after, &reporter, &moment).status, ChecksumStatus::Complete);
  EXPECT_EQ(pool->LookAtKeptFile(after), Confirmation::NotYet);
}

// Once the run is at a small directory, the thread of the second looks confirms the files read
// ahead while the run goes on; the run confirms what the thread has not begun. Either way each
// file is looked at once and every change made before the run came is found, however the two
// meet: the files are changed in every other way, and the run takes them at once.
TEST_F(ReaderPoolTest, TheSecondLooksOfTheThreadAndOfTheRunEachFindEveryChangeMadeBeforeTheRunCame) {
  ReaderPolicy policy;
  policy.fixedReaders = 2;
  policy.processors = 8;  // enough for the thread of the second looks
  pool = std::make_unique<ReaderPool>(policy, 1, reporter);
  ASSERT_TRUE(std::filesystem::create_directories(root.Path() / "d"));
  constexpr int kFiles = 12;  // fewer than a reader is woken for
  for (int round = 0; round < 40; ++round) {
    std::filesystem::remove_all(root.Path() / "d");
    std::vector<std::string> names;
    for (int k = 0; k < kFiles; ++k) {
      names.push_back("f" + std::to_string(k));
      Write("d/" + names.back(), "sixteen bytes!!!");
      SetTime("d/" + names.back(), 1600000000);
    }
    directory = std::make_shared<OpenDirectory>();
    ASSERT_TRUE(directory->Open((root.Path() / "d").string()));
    arrived = std::make_shared<std::atomic<bool>>(false);
    // Long enough after the files' last change for their reads to prove their state.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::vector<ReaderPool::Ticket> tickets;
    for (const std::string& name : names) tickets.push_back(pool->ReadNow(AheadOfTheRun(name), buffer.data()));
    // Before the run comes: every third file rewritten in place (size and time kept), every
    // third removed, the others left.
    std::vector<Confirmation> expected;
    for (int k = 0; k < kFiles; ++k) {
      if (k % 3 == 1) {
        Write("d/" + names[k], "SIXTEEN BYTES!!!");
        SetTime("d/" + names[k], 1600000000);
      } else if (k % 3 == 2) {
        std::filesystem::remove(root.Path() / "d" / names[k]);
      }
      expected.push_back(k % 3 == 0 ? Confirmation::Unchanged : Confirmation::Changed);
    }
    arrived->store(true);
    pool->Confirm(tickets);
    // Every other round the run comes late, and finds every file confirmed by the thread; in the
    // others it takes them at once, from the first on, as fast as it can.
    const bool late = round % 2 == 1;
    if (late) {
      // The thread goes from the first file on: once the last is answered, all are. A loaded
      // machine may leave it waiting for a processor a while.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      ReadMoment last;
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pool->Take(tickets.back(), &reporter, &last);
      } while (last.confirmation == Confirmation::NotYet && std::chrono::steady_clock::now() < giveUp);
      ASSERT_NE(last.confirmation, Confirmation::NotYet) << "round " << round << ": the thread never looked";
    }
    for (int k = 0; k < kFiles; ++k) {
      ReadMoment moment;
      ASSERT_EQ(pool->Take(tickets[k], &reporter, &moment).status, ChecksumStatus::Complete);
      ASSERT_TRUE(moment.earlier && moment.steady && !moment.racy);
      if (late) {
        EXPECT_EQ(moment.confirmation, expected[k]) << "round " << round << ", file " << k;
      }
      EXPECT_EQ(ReaderPool::SecondLook(tickets[k]), expected[k]) << "round " << round << ", file " << k;
    }
  }
}

// The store's own file, read ahead by its lister, keeps its bytes with its descriptor; the
// store gets them once the run is at the directory only while the file is still as read, so
// that what it reads is the file's content then. Any change since the read sends it to the file.
TEST_F(ReaderPoolTest, TheBytesKeptOfTheStoresFileAreGivenOnlyWhileItIsAsRead) {
  struct Case {
    const char* what;
    bool keepBytes;
    std::function<void()> change;  // made after the read, before the run comes
    bool given;
  };
  const auto atTime = [this](const std::string& name) { SetTime("d/" + name, 1600000000); };
  const Case cases[] = {
      {"unchanged", true, [] {}, true},
      {"not the store's file", false, [] {}, false},
      {"rewritten in place, its size and time kept",
       true,
       [&] {
         Write("d/korvelin.chk", "SIXTEEN BYTES !!");
         atTime("korvelin.chk");
       },
       false},
      {"replaced by a file of the same size and time, renamed over it",
       true,
       [&] {
         Write("d/new", "sixteen bytes!!?");
         atTime("new");
         std::filesystem::rename(root.Path() / "d/new", root.Path() / "d/korvelin.chk");
       },
       false},
      {"removed", true, [this] { std::filesystem::remove(root.Path() / "d/korvelin.chk"); }, false},
      {"given a second name", true,
       [this] { std::filesystem::create_hard_link(root.Path() / "d/korvelin.chk", root.Path() / "d/second"); },
       false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root.Path() / "d");
    Write("d/korvelin.chk", "sixteen bytes!!!");
    atTime("korvelin.chk");
    directory = std::make_shared<OpenDirectory>();
    ASSERT_TRUE(directory->Open((root.Path() / "d").string()));
    // Long enough after the file's last change for the read to prove its state.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ReadJob job = AheadOfTheRun("korvelin.chk");
    job.keepBytes = c.keepBytes;
    const ReaderPool::Ticket ticket = pool->ReadNow(std::move(job), buffer.data());
    c.change();
    arrived->store(true);
    int fd = -1;
    std::string bytes;
    ASSERT_EQ(ReaderPool::TakeKeptFile(ticket, &fd, &bytes), c.given) << c.what;
    if (c.given) {
      EXPECT_EQ(bytes, "sixteen bytes!!!") << c.what;
      struct stat status {};
      ASSERT_EQ(fstat(fd, &status), 0) << c.what;
      EXPECT_EQ(static_cast<uint64_t>(status.st_size), 16u) << c.what;
      close(fd);
      // Taken once; the file's own second look is then made by its name.
      EXPECT_FALSE(ReaderPool::TakeKeptFile(ticket, &fd, &bytes)) << c.what;
      EXPECT_EQ(pool->LookAtKeptFile(ticket), Confirmation::NotYet) << c.what;
    }
    arrived = std::make_shared<std::atomic<bool>>(false);
  }
}

TEST_F(ReaderPoolTest, AFileGoneBeforeItsReadIsToldApartFromOneThatCannotBeRead) {
  Write("d/here", "here");
  ASSERT_TRUE(directory->Open((root.Path() / "d").string()));
  ReadMoment moment;
  EXPECT_EQ(ReadAhead("gone", &moment).status, ChecksumStatus::Vanished);
  EXPECT_FALSE(moment.steady);
  std::filesystem::create_symlink("/proc/self/mem", root.Path() / "d/kernel");
  EXPECT_EQ(ReadAhead("kernel", &moment).status, ChecksumStatus::CannotOpen);
  EXPECT_EQ(ReadAhead("here", &moment).status, ChecksumStatus::Complete);
}

TEST_F(ReaderPoolTest, SubmittedFilesComeBackInOrderWithTheVersionTheyWereReadAs) {
  ASSERT_TRUE(std::filesystem::create_directories(root.Path() / "d"));
  ASSERT_TRUE(directory->Open((root.Path() / "d").string()));
  std::vector<ReadJob> jobs;
  std::vector<std::string> contents;
  for (int k = 0; k < 50; ++k) {
    contents.push_back(std::string(static_cast<size_t>(k * 1000 + 1), static_cast<char>('a' + k % 26)));
    Write("d/f" + std::to_string(k), contents.back());
    jobs.push_back(AheadOfTheRun("f" + std::to_string(k)));
  }
  std::deque<ReaderPool::Ticket> tickets;
  pool->Submit(jobs, tickets);
  ASSERT_EQ(tickets.size(), 50u);
  for (size_t k = 0; k < tickets.size(); ++k) {
    const ChecksumResult result = pool->Take(tickets[k], &reporter);
    ASSERT_EQ(result.status, ChecksumStatus::Complete) << k;
    EXPECT_EQ(result.checksum, static_cast<uint32_t>(contents[k].size()) * static_cast<uint32_t>(contents[k][0])) << k;
    EXPECT_EQ(result.version.size, contents[k].size()) << k;
  }
}

}  // namespace
