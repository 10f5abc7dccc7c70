#include "engine/ReaderPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "engine/ComputeChecksum.h"
#include "engine/FileParts.h"
#include "engine/Reporter.h"
#include "platform/files/FileTimeSteps.h"
#include "platform/files/WholeFileReader.h"
#include "platform/system/OpenFileLimit.h"
#include "platform/system/StorageTraits.h"
#include "platform/system/TestHooks.h"

namespace {

// A file at least this big is read in parts at once where the storage does not seek.
constexpr uint64_t kSplitSize = 16u << 20;
// No part is smaller than this.
constexpr uint64_t kSmallestPart = 4u << 20;
// How often the readers are retuned while a run reads from the device.
constexpr double kTuneSeconds = 0.1;
// The most files waiting ahead of the one the run takes next.
constexpr unsigned kMostFilesAhead = 512;
// How long the run's thread looks for a result begun by a worker before it sleeps.
constexpr std::chrono::microseconds kResultSpin{20};
// A second look under way on another thread is one status read: waited for this long before
// the caller makes it itself.
constexpr std::chrono::microseconds kLookSpin{10};

// Test builds let the tests hold up the workers by a random time before every file or part, so
// that they meet the run in every order (microseconds, at most).
unsigned WorkerDelayForTests() {
  const char* setting = TestHookSetting("KORVELIN_READER_DELAY_US");
  return setting != nullptr ? static_cast<unsigned>(std::strtoul(setting, nullptr, 10)) : 0u;
}

double Now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void DelayForTests(unsigned most) {
  if (most == 0) return;
  thread_local std::minstd_rand random(static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())));
  std::this_thread::sleep_for(std::chrono::microseconds(random() % (most + 1)));
}


}  // namespace


/// A file handed to the workers, from its queueing to its result.
struct PendingRead {
  ReadJob job;
  std::atomic<bool> dropped{false};
  std::atomic<bool> claimed{false};  // a worker or the run's thread has begun it
  std::atomic<bool> done{false};
  std::atomic<bool> published{false};  // its result handed over (once)
  ChecksumResult result;
  // Read in parts: the open file they share, where each starts, and what each found.
  WholeFileReader file;
  std::vector<uint64_t> partStarts;
  std::vector<PartResult> parts;
  unsigned partsLeft = 0;
  bool fromDevice = false;
  // Written before done, by the worker that read it.
  bool steady = false;
  bool afterArrival = false;
  bool racy = false;
  int64_t startedAt = 0;  // wall clock, just before the file was opened
  FileVersion version;
  // Looked at again after the run came to the directory.
  std::atomic<Confirmation> confirmation{Confirmation::NotYet};
  // Whoever makes the second look first claims it; the others wait for its answer.
  std::atomic<bool> lookClaimed{false};
  // Counts file while it stays open after its read (then counted in the pool's kept files).
  std::shared_ptr<std::atomic<size_t>> keptCount;
  // The file's bytes, read after its checksum when its job asked for them and it stayed open.
  std::string keptBytes;
  bool bytesKept = false;

  // The file is no longer held open after its read: its place among the kept files is free.
  void ForgetKeptSlot() {
    if (keptCount == nullptr) return;
    keptCount->fetch_sub(1, std::memory_order_relaxed);
    keptCount.reset();
  }

  PendingRead() = default;
  PendingRead(const PendingRead&) = delete;
  PendingRead& operator=(const PendingRead&) = delete;
  ~PendingRead() { ForgetKeptSlot(); }
};

namespace {
// Every file waiting ahead of the run may stay open, within half of the descriptors left once
// the run, its readers and the directories listed ahead have theirs.
size_t KeptFilesAllowed(const ReaderPolicy& policy) {
  const unsigned readers = std::max(policy.fixedReaders, policy.mostReaders);
  const size_t taken = kDescriptorsKeptForTheRun + 2 * size_t{readers} + 2 * kMostDirectoriesAheadOfTheRun;
  const size_t limit = OpenFileLimit();
  return limit <= taken ? 0 : std::min(kMostFilesKeptOpen, (limit - taken) / 2);
}
}  // namespace

std::unique_ptr<ReaderPool> StartReaders(const ReaderPolicy& policy, bool crcEnabled, RunProgress& progress) {
  if (!UsesWorkerThreads(policy)) return nullptr;
  auto pool = std::make_unique<ReaderPool>(policy, crcEnabled, progress);
  if (pool->Readers() == 0) return nullptr;  // no thread could be started: the single stream
  return pool;
}

ReaderPool::ReaderPool(const ReaderPolicy& policy, bool crcEnabled, RunProgress& progress)
    : policy_(policy),
      crcEnabled_(crcEnabled),
      progress_(progress),
      hereBuffer_(kReadBufferSize),
      delayForTests_(WorkerDelayForTests()),
      keptFilesAllowed_(KeptFilesAllowed(policy)),
      device_(policy.device) {
  tuner_ = &tuners_.try_emplace(device_, policy.processors, policy.mostReaders, policy.rotational).first->second;
  const unsigned readers = policy_.fixedReaders != 0 ? std::min(policy_.fixedReaders, kMostReaders) : tuner_->Readers();
  lastTune_ = Now();
  {
    // The workers started first must not run ahead of the count.
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = readers;
  }
  for (unsigned k = 0; k < readers; ++k) {
    if (!workers_.Start([this] { Work(); })) break;
  }
  if (workers_.Count() == 0) active_ = 0;
  // A thread that spins for the run's next directory needs a processor besides the run's and
  // the readers' own: on fewer, the run looks at its files itself. (A second such thread gained
  // nothing measurable on ten processors.)
  constexpr unsigned kFewestProcessorsForSecondLooks = 8;
  if (active_ != 0 && policy_.processors >= kFewestProcessorsForSecondLooks) {
    secondLooks_ = std::make_unique<SecondLookThread>([](const Ticket& read) { ConfirmIfDue(read); });
    if (!secondLooks_->Running()) secondLooks_.reset();
  }
}

ReaderPool::~ReaderPool() {
  secondLooks_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const Task& task : queue_) {
      if (task.read) task.read->dropped = true;
    }
    queue_.clear();
  }
  work_.notify_all();
  workers_.JoinAll();
}

unsigned ReaderPool::FilesAhead() const {
  return std::min(kMostFilesAhead, 4 * std::max(1u, active_.load(std::memory_order_relaxed)) + 16);
}

unsigned ReaderPool::Readers() const { return active_.load(std::memory_order_relaxed); }

void ReaderPool::Submit(std::vector<ReadJob>& jobs, std::deque<Ticket>& tickets) {
  if (jobs.empty()) return;
  size_t wake = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (ReadJob& job : jobs) {
      auto read = std::make_shared<PendingRead>();
      read->job = std::move(job);
      // Without workers the file is read when it is taken.
      if (active_ != 0) queue_.push_back(Task{TaskKind::WholeFile, read, 0, nullptr});
      tickets.push_back(std::move(read));
    }
    const unsigned active = active_;
    const size_t free = running_ < active ? active - running_ : 0;
    wake = std::min<size_t>({jobs.size(), idle_, free});
  }
  jobs.clear();
  // As many wake-ups as readers can start on the batch: waking every idle reader for a few small
  // files only has the others go back to sleep.
  for (size_t k = 0; k < wake; ++k) work_.notify_one();
}

void ReaderPool::Drop(const Ticket& ticket) {
  if (ticket) ticket->dropped = true;
}

void ReaderPool::Confirm(std::vector<Ticket> tickets) {
  // In batches, ahead of the reads still queued: the run needs these first. A few files the run
  // looks at itself sooner than a reader could be woken for them.
  constexpr size_t kBatch = 32;
  constexpr size_t kFewest = 16;
  if (tickets.size() < kFewest || active_ == 0) {
    // Too few to wake a reader for: the thread of the second looks, where there is one, begins
    // at once.
    if (secondLooks_ != nullptr) secondLooks_->Post(std::move(tickets));
    return;
  }
  size_t wake = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t batches = 0;
    for (size_t first = tickets.size(); first > 0; ++batches) {
      const size_t start = first > kBatch ? first - kBatch : 0;
      auto batch = std::make_shared<std::vector<Ticket>>(tickets.begin() + static_cast<std::ptrdiff_t>(start),
                                                         tickets.begin() + static_cast<std::ptrdiff_t>(first));
      queue_.push_front(Task{TaskKind::Confirm, nullptr, 0, std::move(batch)});
      first = start;
    }
    const unsigned active = active_;
    wake = std::min<size_t>({batches, idle_, running_ < active ? active - running_ : 0});
  }
  // Busy readers take the batches from the front of the queue next; only idle ones need waking.
  // The thread of the second looks, where there is one, begins at once, from the first file:
  // then one idle reader is woken, for the last batch, rather than one for each.
  if (secondLooks_ != nullptr) {
    secondLooks_->Post(std::move(tickets));
    wake = std::min<size_t>(wake, 1);
  }
  for (size_t k = 0; k < wake; ++k) work_.notify_one();
}

bool ReaderPool::KeepsFileOpen(PendingRead& read) {
  // Only what is read before the run comes to the directory is looked at again; a file opened
  // through a link or by its path is looked at by its name. Only the few files of a small
  // directory read at once by its lister are kept: the run looks at those itself, sooner than a
  // reader could be woken for them, while the many files of a bigger directory are looked at
  // by the readers, and keeping thousands of them open slows every open and close of the
  // process's readers more than it saves.
  const ReadJob& job = read.job;
  if (read.afterArrival || job.arrived == nullptr || job.directory == nullptr || !job.directory->IsOpen() ||
      job.throughLink) {
    return false;
  }
  if (keptFiles_->fetch_add(1, std::memory_order_relaxed) >= keptFilesAllowed_) {
    keptFiles_->fetch_sub(1, std::memory_order_relaxed);
    return false;
  }
  read.keptCount = keptFiles_;
  return true;
}

Confirmation ReaderPool::LookAtKeptFile(const Ticket& read) {
  // Done, so that nobody writes the file any more; open, when it was kept.
  if (read == nullptr || !read->done.load(std::memory_order_acquire) || read->file.Descriptor() < 0) {
    return Confirmation::NotYet;
  }
  FileVersion now;
  uint64_t names = 0;
  if (!read->file.CurrentStatus(&now, &names)) return Confirmation::NotYet;
  // Removed or replaced since: its name leads elsewhere, or nowhere.
  if (names == 0) return Confirmation::Changed;
  // A file of several names may have lost this one to another file and kept its change time
  // (a name given to it elsewhere before this run began): its name is looked at.
  if (names > 1) return Confirmation::NotYet;
  // Its one name is the one it was read by: renaming it would have changed its change time.
  return now == read->version ? Confirmation::Unchanged : Confirmation::Changed;
}

Confirmation ReaderPool::LookAgain(const Ticket& read) {
  const Confirmation kept = LookAtKeptFile(read);
  if (kept != Confirmation::NotYet) return kept;
  const ReadJob& job = read->job;
  FileVersion now;
  const bool unchanged = job.directory != nullptr && job.directory->IsOpen() && !job.throughLink &&
                         VersionAt(*job.directory->Handle(), job.listedName.c_str(), &now) && now == read->version;
  return unchanged ? Confirmation::Unchanged : Confirmation::Changed;
}

bool ReaderPool::ClaimAndLook(const Ticket& read) {
  if (read->lookClaimed.exchange(true, std::memory_order_acq_rel)) return false;
  read->confirmation.store(LookAgain(read), std::memory_order_release);
  return true;
}

Confirmation ReaderPool::SecondLook(const Ticket& read) {
  if (ClaimAndLook(read)) return read->confirmation.load(std::memory_order_relaxed);
  // Another thread is making it: one status read, nearly always done within microseconds. When
  // that thread seems to have lost its processor, the look is made here too: made after the
  // run came, it is as good as the other.
  const auto lookAfter = std::chrono::steady_clock::now() + kLookSpin;
  for (;;) {
    const Confirmation found = read->confirmation.load(std::memory_order_acquire);
    if (found != Confirmation::NotYet) return found;
    if (std::chrono::steady_clock::now() >= lookAfter) return LookAgain(read);
  }
}

bool ReaderPool::SecondLookUnderWay(const Ticket& read) {
  return read->lookClaimed.load(std::memory_order_acquire) &&
         read->confirmation.load(std::memory_order_acquire) == Confirmation::NotYet;
}

bool ReaderPool::ConfirmIfDue(const Ticket& read) {
  // A read not done yet is confirmed by the run itself when it takes it.
  if (read->dropped.load(std::memory_order_relaxed) || !read->done.load(std::memory_order_acquire)) return false;
  if (read->afterArrival || !read->steady || read->racy || read->lookClaimed.load(std::memory_order_relaxed)) {
    return false;
  }
  return ClaimAndLook(read);
}

void ReaderPool::ConfirmReads(const std::vector<Ticket>& tickets) {
  for (const Ticket& read : tickets) ConfirmIfDue(read);
}

namespace {
// Opens the file of job the way the run itself would.
bool OpenJob(const ReadJob& job, WholeFileReader& file) {
  if (job.directory && job.directory->IsOpen()) {
    return file.OpenListedEntryIn(*job.directory, job.listedName.c_str(), job.listedIdentity, job.listedSize,
                                  job.throughLink);
  }
  return file.Open(job.drivePath.c_str());
}

// The result of a file that could not be opened: Vanished when nothing of its name is there.
ChecksumResult NotOpened(const WholeFileReader& file) {
  ChecksumResult result;
  if (file.Failure() == OpenFailure::Missing) result.status = ChecksumStatus::Vanished;
  return result;
}
}  // namespace

ChecksumResult ReaderPool::ReadHere(const ReadJob& job, Reporter* reporter) {
  WholeFileReader file;
  if (!OpenJob(job, file)) return NotOpened(file);
  return ComputeChecksumOfOpenFile(file, crcEnabled_, hereBuffer_.data(), reporter);
}

ReaderPool::Ticket ReaderPool::ReadNow(ReadJob job, unsigned char* buffer) {
  auto read = std::make_shared<PendingRead>();
  read->job = std::move(job);
  read->claimed = true;
  read->afterArrival = read->job.arrived != nullptr && read->job.arrived->load(std::memory_order_acquire);
  read->startedAt = WallClockNanoseconds();
  ChecksumResult result = ChecksumResult();
  if (OpenJob(read->job, read->file)) {
    result = ComputeChecksumOnWorker(read->file, crcEnabled_, buffer, kWorkerBufferSize, &progress_, read->dropped,
                                     KeepsFileOpen(*read));
    // Not read whole: closed, and no longer counted among the files kept open.
    if (read->file.Descriptor() < 0) read->ForgetKeptSlot();
    KeepBytes(*read, result);
  } else {
    result = NotOpened(read->file);
  }
  NoteVersion(*read, result);
  fromDevice_.store(result.uncached, std::memory_order_relaxed);
  // Nobody holds the ticket yet: it is done before it is handed out.
  read->result = result;
  read->done.store(true, std::memory_order_release);
  return read;
}

void ReaderPool::KeepBytes(PendingRead& read, const ChecksumResult& result) {
  // Small enough for the store to read from memory; the second look decides whether they stand.
  constexpr uint64_t kMostKeptBytes = 32 * 1024;
  const uint64_t size = result.version.size;
  if (!read.job.keepBytes || read.file.Descriptor() < 0 || result.status != ChecksumStatus::Complete ||
      !result.steady || size > kMostKeptBytes) {
    return;
  }
  read.keptBytes.resize(size);
  read.bytesKept = read.file.ReadAt(read.keptBytes.data(), size, 0) == static_cast<long>(size);
  if (!read.bytesKept) read.keptBytes.clear();
}

bool ReaderPool::TakeKeptFile(const Ticket& read, int* fd, std::string* bytes) {
  // Kept only after a complete read during which the file did not change.
  if (read == nullptr || !read->done.load(std::memory_order_acquire) || !read->bytesKept || read->racy ||
      LookAtKeptFile(read) != Confirmation::Unchanged) {
    return false;
  }
  *bytes = std::move(read->keptBytes);
  read->keptBytes.clear();
  read->bytesKept = false;
  *fd = read->file.Release();
  read->ForgetKeptSlot();
  return *fd >= 0;
}

namespace {
// Takes the window's messages; true when a signal has asked the run to stop.
bool PumpFindsSignalStop(Reporter* reporter) {
  if (reporter == nullptr) return false;
  reporter->Pump();
  return reporter->StopBySignal();
}
}  // namespace

// Gives up the file of ticket for a signal stop.
ChecksumResult ReaderPool::Abandon(const Ticket& ticket) {
  Drop(ticket);
  ChecksumResult abandoned;
  abandoned.status = ChecksumStatus::Abandoned;
  return abandoned;
}

namespace {
void TellMoment(const PendingRead& read, ReadMoment* moment) {
  moment->steady = read.steady;
  moment->afterArrival = read.afterArrival;
  moment->racy = read.racy;
  moment->version = read.version;
  moment->confirmation = read.confirmation.load(std::memory_order_acquire);
}
}  // namespace

ChecksumResult ReaderPool::Take(const Ticket& ticket, Reporter* reporter, ReadMoment* moment) {
  if (moment != nullptr) *moment = ReadMoment();
  // Input is taken at every file, as the single stream takes it after every block: Abort pressed
  // now still lets this file finish.
  if (PumpFindsSignalStop(reporter)) return Abandon(ticket);
  // A file no worker has begun is read here, as the single stream reads it, rather than waited
  // for: the run's thread never waits for a read that has not started.
  if (!ticket->claimed.exchange(true)) {
    const ChecksumResult own = ReadHere(ticket->job, reporter);
    NoteOwnRead(own.uncached);
    return own;
  }
  if (moment != nullptr) moment->earlier = true;
  // Done long ago, most often, when the file was handed over ahead: no lock needed to see it.
  if (ticket->done.load(std::memory_order_acquire)) {
    if (moment != nullptr) TellMoment(*ticket, moment);
    Retune();
    return ticket->result;
  }
  // A file begun by a worker is often nearly done: a short spin saves putting this thread to
  // sleep and waking it again. It keeps the processor (no yield): on a busy machine a yield can
  // give it away for a whole time slice.
  const auto spinUntil = std::chrono::steady_clock::now() + kResultSpin;
  while (!ticket->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinUntil) {
  }
  // The run's thread waits in the window's message loop, which the worker wakes when the result
  // is in; Abort may be pressed meanwhile, and the file in hand is still finished, as when the
  // run reads it itself. Without a reporter the pool's own one is waited on.
  RunProgress& waiter = reporter != nullptr ? static_cast<RunProgress&>(*reporter) : progress_;
  awaitedBy_.store(&waiter, std::memory_order_relaxed);
  for (;;) {
    // Marked before the result is looked at, as the worker marks the result before it looks at
    // the mark: either the result is seen here or the worker sees the mark and wakes the loop.
    awaited_.store(ticket.get(), std::memory_order_seq_cst);
    if (ticket->done.load(std::memory_order_seq_cst)) break;
    if (reporter != nullptr) {
      reporter->WaitForTurn(kResultWaitTurnMs);
    } else {
      progress_.WaitForWake(kResultWaitTurnMs);
    }
    if (ticket->done.load(std::memory_order_acquire)) break;
    awaited_.store(nullptr, std::memory_order_relaxed);
    // A signal does not wait for the file to end, as when the run reads it itself.
    if (reporter != nullptr && reporter->StopBySignal()) return Abandon(ticket);
  }
  awaited_.store(nullptr, std::memory_order_relaxed);
  const ChecksumResult result = ticket->result;
  if (moment != nullptr) TellMoment(*ticket, moment);
  Retune();
  return result;
}

void ReaderPool::Retune() {
  // Only the run's thread retunes; it alone writes lastTune_.
  if (policy_.fixedReaders != 0 || active_ == 0) return;
  const double now = Now();
  if (now - lastTune_ < kTuneSeconds) return;
  unsigned wanted = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted = tuner_->Sample(doneBytes_.exchange(0, std::memory_order_relaxed),
                            doneFiles_.exchange(0, std::memory_order_relaxed), now - lastTune_,
                            doneFromDevice_.exchange(false, std::memory_order_relaxed));
    active_ = wanted;
  }
  lastTune_ = now;
  for (size_t k = workers_.Count(); k < wanted; ++k) {
    if (!workers_.Start([this] { Work(); })) break;
  }
  work_.notify_all();
}

void ReaderPool::UseDevice(uint64_t device) {
  if (!ChoosesReaders() || active_ == 0 || device == device_) return;
  unsigned wanted = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    device_ = device;
    auto found = tuners_.find(device);
    if (found == tuners_.end()) {
      const bool rotational = DeviceKindOf(device) == DeviceKind::Rotational;
      found = tuners_.try_emplace(device, policy_.processors, policy_.mostReaders, rotational).first;
    }
    tuner_ = &found->second;
    // What was measured belongs to the other file system.
    doneBytes_.store(0, std::memory_order_relaxed);
    doneFiles_.store(0, std::memory_order_relaxed);
    doneFromDevice_.store(false, std::memory_order_relaxed);
    wanted = tuner_->Readers();
    active_ = wanted;
  }
  lastTune_ = Now();
  for (size_t k = workers_.Count(); k < wanted; ++k) {
    if (!workers_.Start([this] { Work(); })) break;
  }
  work_.notify_all();
}

void ReaderPool::TakeTasks(std::vector<Task>& taken) {
  // Whole files are taken a few at a time while many wait, so that the readers seldom meet at
  // the lock; the run's thread still takes any of them that no reader has begun. A part or a
  // second look, which the run needs sooner, is taken alone.
  constexpr size_t kMostTaken = 4;
  const size_t share = queue_.size() / std::max(1u, active_.load(std::memory_order_relaxed));
  const size_t most = std::clamp<size_t>(share, 1, kMostTaken);
  do {
    taken.push_back(std::move(queue_.front()));
    queue_.pop_front();
  } while (taken.size() < most && !queue_.empty() && taken.front().kind == TaskKind::WholeFile &&
           queue_.front().kind == TaskKind::WholeFile);
}

void ReaderPool::Work() {
  std::vector<unsigned char> buffer(kWorkerBufferSize);
  std::vector<Task> taken;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [this] { return stopping_ || (!queue_.empty() && running_ < active_); });
    --idle_;
    if (stopping_) return;
    TakeTasks(taken);
    ++running_;
    lock.unlock();
    for (const Task& task : taken) {
      ChecksumResult result;
      bool finished = false;
      try {
        finished = Run(task, buffer.data(), &result);
      } catch (const std::bad_alloc&) {
        // Memory ran out on this thread: the file is left to the run's thread, which reads it
        // itself (and tells of memory running out there, as it always does).
        result = ChecksumResult();
        result.status = ChecksumStatus::ReadFailed;
        finished = task.kind == TaskKind::WholeFile;
        if (task.kind == TaskKind::Part) {
          PartResult failed;
          failed.failed = true;
          finished = JoinPart(task.read, task.part, failed, &result);
        }
      }
      if (finished && Publish(task.read, result)) awaitedBy_.load(std::memory_order_relaxed)->WakeRunThread();
    }
    taken.clear();
    lock.lock();
    --running_;
  }
}

bool ReaderPool::Run(const Task& task, unsigned char* buffer, ChecksumResult* result) {
  if (task.kind == TaskKind::Confirm) {
    ConfirmReads(*task.confirm);
    return false;
  }
  DelayForTests(delayForTests_);
  if (task.kind == TaskKind::WholeFile) return StartFile(task.read, buffer, result);
  return ReadPart(task.read, task.part, buffer, result);
}

// Parts read at once make a spinning disk seek between them, but data in the cache needs no seek
// at all: a file whose first block is cached is split wherever it lies.
bool ReaderPool::MaySplit(PendingRead& read, uint64_t size, unsigned char* buffer) {
  if (size < kSplitSize) return false;
  const int fd = read.file.Descriptor();
  if (ProbeFirstBlockCached(fd, buffer, 4096) == CacheState::Cached) return true;
  read.fromDevice = true;
  return DeviceKindOfOpenFile(fd) == DeviceKind::NonRotational;
}

bool ReaderPool::StartFile(const Ticket& read, unsigned char* buffer, ChecksumResult* result) {
  // The run's thread may have taken the file itself.
  if (read->claimed.exchange(true)) return false;
  read->afterArrival = read->job.arrived != nullptr && read->job.arrived->load(std::memory_order_acquire);
  read->startedAt = WallClockNanoseconds();
  *result = ChecksumResult();
  if (read->dropped) return true;
  const ReadJob& job = read->job;
  WholeFileReader& file = read->file;
  if (!OpenJob(job, file)) {
    *result = NotOpened(file);
    return true;
  }

  const uint64_t size = file.OpenedVersion().size;
  unsigned parts = 1;
  if (size >= kSplitSize && MaySplit(*read, size, buffer)) {
    read->partStarts = PartStarts(size, Readers(), kSmallestPart, kWorkerBufferSize, kMostReaders);
    parts = static_cast<unsigned>(read->partStarts.size());
  }
  if (parts <= 1) {
    *result = ComputeChecksumOnWorker(file, crcEnabled_, buffer, kWorkerBufferSize, &progress_, read->dropped);
    read->fromDevice = read->fromDevice || result->uncached;
    NoteVersion(*read, *result);
    return true;
  }

  read->parts.assign(parts, PartResult());
  read->partsLeft = parts;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The other parts go first in the queue: the file begun is the one the run needs soonest.
    for (unsigned k = parts - 1; k >= 1; --k) queue_.push_front(Task{TaskKind::Part, read, k, nullptr});
  }
  work_.notify_all();
  return ReadPart(read, 0, buffer, result);
}

bool ReaderPool::ReadPart(const Ticket& read, unsigned part, unsigned char* buffer, ChecksumResult* joined) {
  const size_t index = part;
  const bool last = index + 1 == read->partStarts.size();
  // Never past the size the file had when it was opened: growth is a change, not more to read.
  const uint64_t end = last ? read->file.OpenedVersion().size : read->partStarts[index + 1];
  const PartResult result = SumPart(read->file, read->partStarts[index], end, crcEnabled_, buffer,
                                    kWorkerBufferSize, progress_, read->dropped);
  return JoinPart(read, part, result, joined);
}

bool ReaderPool::JoinPart(const Ticket& read, unsigned part, const PartResult& result, ChecksumResult* joined) {
  const size_t index = part;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    read->parts[index] = result;
    if (--read->partsLeft != 0) return false;
  }
  // The last part to end joins them all, in file order.
  *joined = JoinParts(read->parts, crcEnabled_);
  joined->uncached = read->fromDevice;
  joined->version = read->file.OpenedVersion();
  if (joined->status == ChecksumStatus::Complete) {
    joined->steady = read->file.SteadySinceOpened();
    if (!joined->steady) joined->status = ChecksumStatus::Unsteady;
  }
  NoteVersion(*read, *joined);
  read->file.Close();
  return true;
}

void ReaderPool::NoteVersion(PendingRead& read, const ChecksumResult& result) {
  read.version = result.version;
  read.steady = result.status == ChecksumStatus::Complete && result.steady;
  const Directory* directory = read.job.directory != nullptr ? &read.job.directory->Handle() : nullptr;
  // Without its directory's file system known, as coarse as any file system's times.
  const int64_t step = directory != nullptr && *directory != nullptr ? (*directory)->ChangeTimeStep() : 3'000'000'000;
  read.racy = ChangeMayHideLater(read.version.changedNanoseconds, read.startedAt, step);
}

bool ReaderPool::Publish(const Ticket& read, const ChecksumResult& result) {
  // Published once: a file whose start failed after some of its parts were queued is not
  // published again when those parts end.
  if (read->done.load(std::memory_order_relaxed) || read->published.exchange(true, std::memory_order_acq_rel)) {
    return false;
  }
  read->result = result;
  read->done.store(true, std::memory_order_seq_cst);
  if (result.status == ChecksumStatus::Complete) {
    doneFiles_.fetch_add(1, std::memory_order_relaxed);
    doneBytes_.fetch_add(read->job.listedSize, std::memory_order_relaxed);
    if (result.uncached || read->fromDevice) doneFromDevice_.store(true, std::memory_order_relaxed);
  }
  fromDevice_.store(result.uncached || read->fromDevice, std::memory_order_relaxed);
  // Only the run's thread waits for results, and only for the one it takes next.
  return awaited_.load(std::memory_order_seq_cst) == read.get();
}
